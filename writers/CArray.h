#pragma once
#include <cstdint>
#include <span>
#include <string>

inline constexpr int BytesPerCArrayLine = 16;

// A valid C identifier made from an output name: the file name without its
// folder and without everything from its first ".", as the listing's label
// is taken. ASCII letters, digits and '_' are kept; every other byte,
// including each byte of a non-ASCII character, becomes '_' (C99 leaves
// extended identifier characters to the compiler, so they are not relied on).
// A name that would begin with a digit or with '_' (reserved at file scope in
// C) or that is a C99 keyword gets "snd_" in front; an empty result becomes
// "sound". Macros of the standard headers (EOF, NULL, ...) are not avoided.
std::string CIdentifierFromName(const std::string& outputName);

// A C header holding the bytes, made piece by piece so that a long binary is
// never held whole: Head(), then Next() for each run of bytes in order, then
// Tail(). The header has an include guard NAME_H, the bytes as
// `static const unsigned char NAME[] = { 0x.., ... };` with 16 per line, and
// after them `#define NAME_LEN <n>u` (after, because n is known only at the
// end). Line breaks are LF (C compilers on every platform take them, and the
// header is meant for source trees where git or the editor manage line ends).
// An empty binary gives a one-byte array {0x00} (an empty initialiser is not
// C99) and NAME_LEN 0u.
class TCArrayText {
public:
    explicit TCArrayText(const std::string& outputName);
    std::string Head() const;
    std::string Next(std::span<const std::uint8_t> bytes);
    std::string Tail() const;

private:
    std::string Name;
    std::uint64_t Count = 0; // bytes given so far
};

// The whole header of the bytes at once.
std::string FormatCArray(std::span<const std::uint8_t> bytes, const std::string& outputName);
