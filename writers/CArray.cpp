#include "writers/CArray.h"

#include <algorithm>
#include <iterator>

#include "base/Paths.h"

namespace {

constexpr const char* kKeywords[] = {"auto",    "break",  "case",     "char",   "const",    "continue", "default",
                                     "do",      "double", "else",     "enum",   "extern",   "float",    "for",
                                     "goto",    "if",     "inline",   "int",    "long",     "register", "restrict",
                                     "return",  "short",  "signed",   "sizeof", "static",   "struct",   "switch",
                                     "typedef", "union",  "unsigned", "void",   "volatile", "while"};

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string CIdentifierFromName(const std::string& outputName) {
    std::string stem = FileNamePart(outputName);
    stem = stem.substr(0, stem.find('.'));
    std::string name;
    for (const unsigned char c : stem) name += IsAsciiLetter(c) || IsAsciiDigit(c) ? static_cast<char>(c) : '_';
    if (name.empty()) return "sound";
    // A name at file scope may not begin with '_' (reserved to the
    // implementation) nor with a digit, and may not be a keyword.
    const bool keyword = std::find_if(std::begin(kKeywords), std::end(kKeywords),
                                      [&](const char* k) { return name == k; }) != std::end(kKeywords);
    if (name[0] == '_' || IsAsciiDigit(static_cast<unsigned char>(name[0])) || keyword) name.insert(0, "snd_");
    return name;
}

std::string FormatCArray(std::span<const std::uint8_t> bytes, const std::string& outputName) {
    static const char kHex[] = "0123456789abcdef";
    const std::string name = CIdentifierFromName(outputName);
    std::string guard;
    for (const char c : name) guard += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    guard += "_H";

    std::string out;
    out.reserve(bytes.size() * 6 + bytes.size() / BytesPerCArrayLine * 4 + 256);
    out += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    out += "#define " + name + "_LEN " + std::to_string(bytes.size()) + "u\n\n";
    out += "static const unsigned char " + name + "[] = {";
    const std::uint8_t kPad = 0;
    const std::span<const std::uint8_t> items = bytes.empty() ? std::span<const std::uint8_t>(&kPad, 1) : bytes;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += i % BytesPerCArrayLine == 0 ? "\n    " : " ";
        out += "0x";
        out += kHex[items[i] >> 4];
        out += kHex[items[i] & 0x0F];
        if (i + 1 < items.size()) out += ',';
    }
    out += "\n};\n\n#endif\n";
    return out;
}
