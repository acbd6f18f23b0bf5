/*
 * Turns the exact text "8" or "9" into its number, else 0.
 */
#include "core/ConversionSettings.h"

int ResolutionValue(const std::string& resolution) {
    if (resolution == "8") return 8;
    if (resolution == "9") return 9;
    return 0;
}
