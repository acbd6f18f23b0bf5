/*
 * Turns bytes into the text of a C header, piece by piece. The constructor fixes one identifier,
 * and the guard, the array and the length macro are all named from it. Next keeps a running count
 * that places commas and line breaks across calls, and Tail writes that count as the length, so
 * Tail must come after the last piece.
 */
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
    // Without a dot, rfind gives npos and the whole name stays. "a.b.bin" loses only ".bin", and
    // its inner dot is spelt out below: a_x2Eb.
    stem = stem.substr(0, stem.rfind('.'));
    static const char kHex[] = "0123456789ABCDEF";
    std::string name;
    // Unsigned, so that a byte from 0x80 up gives a table index of 8 to 15 and not a negative one.
    for (const unsigned char c : stem) {
        if (IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_') {
            name += static_cast<char>(c);
        } else {
            // Spelt out, so that "a b", "a-b" and "a$b" stay three names.
            name += "_x";
            name += kHex[c >> 4];
            name += kHex[c & 15];
        }
    }
    if (name.empty()) return "sound";
    // A name at file scope may not begin with '_' (reserved to the
    // implementation) nor with a digit, and may not be a keyword.
    const bool keyword = std::find_if(std::begin(kKeywords), std::end(kKeywords),
                                      [&](const char* k) { return name == k; }) != std::end(kKeywords);
    // A spelt-out first byte begins with '_' and so gets the prefix as well: "-a" becomes _x2Da,
    // then snd__x2Da.
    if (name[0] == '_' || IsAsciiDigit(static_cast<unsigned char>(name[0])) || keyword) name.insert(0, "snd_");
    return name;
}

std::string CIncludeGuard(const std::string& identifier) { return identifier + "_H"; }
std::string CLengthMacro(const std::string& identifier) { return identifier + "_LEN"; }

TCArrayText::TCArrayText(const std::string& outputName) : Name(CIdentifierFromName(outputName)) {}

std::string TCArrayText::Head() const {
    const std::string guard = CIncludeGuard(Name);
    return "#ifndef " + guard + "\n#define " + guard + "\n\nstatic const unsigned char " + Name + "[] = {";
}

std::string TCArrayText::Next(std::span<const std::uint8_t> bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // An item takes six characters (comma, space, 0xHH) and one that opens a line takes four more.
    out.reserve(bytes.size() * 6 + bytes.size() / BytesPerCArrayLine * 4 + 8);
    for (const std::uint8_t byte : bytes) {
        // The comma goes before an item, since a piece cannot know whether another follows it.
        if (Count > 0) out += ',';
        out += Count % BytesPerCArrayLine == 0 ? "\n    " : " ";
        out += "0x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
        ++Count;
    }
    return out;
}

std::string TCArrayText::Tail() const {
    const std::string pad = Count == 0 ? "\n    0x00" : "";
    return pad + "\n};\n\n#define " + CLengthMacro(Name) + " " + std::to_string(Count) + "u\n\n#endif\n";
}

std::string FormatCArray(std::span<const std::uint8_t> bytes, const std::string& outputName) {
    TCArrayText text(outputName);
    std::string out = text.Head();
    out += text.Next(bytes);
    return out + text.Tail();
}
