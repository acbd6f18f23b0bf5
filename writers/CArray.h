#pragma once
#include <cstdint>
#include <span>
#include <string>

inline constexpr int BytesPerCArrayLine = 16;

// A valid C identifier made from an output name: the file name without its
// folder and its last extension. ASCII letters, digits and '_' are kept;
// every other byte, including each byte of a non-ASCII character, is spelt
// "_xHH" (its value in hex), so that names that differ only there give
// different identifiers ("a b" a_x20b, "a-b" a_x2Db). A name that would begin
// with a digit or with '_' (reserved at file scope in C) or that is a C99
// keyword gets "snd_" in front; an empty result becomes "sound". Distinct
// names give distinct identifiers except where a name already reads like one
// of these forms ("a_x20b", "snd_int", "sound"): a run refuses such a pair.
// Macros of the standard headers (EOF, NULL, ...) are not avoided.
std::string CIdentifierFromName(const std::string& outputName);

// The names a header defines besides the identifier: NAME_H and NAME_LEN.
std::string CIncludeGuard(const std::string& identifier);
std::string CLengthMacro(const std::string& identifier);

// A C header holding the bytes, made piece by piece so that a long binary is
// never held whole: Head(), then Next() for each run of bytes in order, then
// Tail(). The header has an include guard NAME_H (the identifier itself, case
// kept, so that "A" and "a" do not share one), the bytes as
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
