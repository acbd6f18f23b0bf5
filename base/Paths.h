#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

// Paths are UTF-8 text throughout; these helpers turn them into file-system
// calls that work with non-ASCII names on every platform.

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// One text per file however its path is spelt, whether it exists yet or not:
// made absolute, links resolved as far as the path exists, "." and ".."
// taken out, and on Windows in one case without the trailing dots and spaces
// Windows drops; so two paths of one file compare equal.
std::string FileKey(const std::string& path);

// fopen with a UTF-8 path.
std::FILE* OpenFileUtf8(const std::string& utf8Path, const char* mode);

// True for the characters that end a path's folder part: the separator
// (on Windows also '/' and the drive colon).
bool IsFolderSeparator(char c);

// Everything up to and including the last separator; empty when there is none.
std::string FolderPart(const std::string& path);

// The part after the last separator.
std::string FileNamePart(const std::string& path);

// Appends the separator unless the folder already ends in one (an empty folder
// becomes a lone separator).
std::string WithTrailingSeparator(const std::string& folder);
