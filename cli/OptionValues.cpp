/*
 * Prepares arguments for the parser and words the complaint about a count that is not a whole
 * number. SettleOptionalValues rewrites the list in place, asking IsNumberText whether the next
 * argument belongs to an option. WholeNumberProblem uses the same test to choose between its two
 * messages.
 */
#include "cli/OptionValues.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

bool IsNumberText(const std::string& text) {
    // strtod skips leading white space, so " 3" would pass without this; empty text would too, its
    // end being its start.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // "3dB" stops at the d and fails; "inf" parses whole but is not finite.
    return end == text.c_str() + text.size() && std::isfinite(value);
}

std::string WholeNumberProblem(const std::string& text) {
    // A sign of either kind: a negative whole number is out of range, which the range check says.
    const bool signed_ = !text.empty() && (text[0] == '+' || text[0] == '-');
    // signed_ counts as 0 or 1, so a lone "-" has no digits and fails.
    const bool digits = text.size() > std::size_t(signed_) &&
                        std::all_of(text.begin() + signed_, text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) return {};
    if (IsNumberText(text)) return "not a whole number: " + text;
    return "not a number: " + text;
}

std::vector<std::string> SettleOptionalValues(std::vector<std::string>& args,
                                              const std::vector<std::string_view>& names) {
    std::vector<std::string> bare;
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            // Everything after the separator is a source, whatever it looks like.
            out.insert(out.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        std::string_view name = args[i];
        if (name.ends_with('=')) name.remove_suffix(1); // "--trim=" says no more than "--trim"
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            out.push_back(args[i]);
            continue;
        }
        // Equal sizes mean no "=" was cut off: "--trim -3" becomes "--trim=-3", while "--trim="
        // never takes the argument after it.
        if (name.size() == args[i].size() && i + 1 < args.size() && IsNumberText(args[i + 1])) {
            out.push_back(args[i] + "=" + args[i + 1]);
            ++i;
        } else {
            bare.emplace_back(name);
        }
    }
    args = std::move(out);
    return bare;
}
