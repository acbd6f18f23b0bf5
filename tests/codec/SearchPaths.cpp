#include "SearchPaths.h"

std::vector<TSearchFunctions> SearchFunctionsUnderTest()
{
    return {{"default", &FindBestCode8, &FindBestCode9}};
}
