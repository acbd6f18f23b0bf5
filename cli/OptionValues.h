#pragma once
#include <string>
#include <string_view>
#include <vector>

// Options whose value may be left out (--normalize, --trim) take one only as
// --name=VALUE or from a following argument that is a number, so that
// "--normalize song.wav" leaves song.wav a source. The parser would take any
// following word, so the arguments are settled first: a value that follows
// is joined to its option (--name=VALUE) and an option given bare is taken
// out of the list; the bare ones are returned, to be given their default.
std::vector<std::string> SettleOptionalValues(std::vector<std::string>& args,
                                              const std::vector<std::string_view>& names);

// Whether the text is a number as a level in dB is written ("-3", "+1.5").
bool IsNumberText(const std::string& text);

// A check for options that count (rates, jobs): "" when the text is a whole
// number (a negative one is left to the range check), else why not (CLI11
// would call 8000.5 "not in range").
std::string WholeNumberProblem(const std::string& text);
