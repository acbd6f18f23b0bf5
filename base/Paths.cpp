/*
 * Converts between UTF-8 text and file-system paths, and splits path text into folder and name.
 * The splitting looks at characters alone, so FolderPart(p) + FileNamePart(p) gives back p,
 * whether or not the file exists.
 */
#include "base/Paths.h"

#ifdef _WIN32
#include <wchar.h>
#endif

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    // The char8_t string makes the path constructor read the bytes as UTF-8 rather than in the
    // platform's narrow encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

std::FILE* OpenFileUtf8(const std::string& utf8Path, const char* mode) {
#ifdef _WIN32
    const std::wstring wmode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(PathFromUtf8(utf8Path).c_str(), wmode.c_str());
#else
    return std::fopen(utf8Path.c_str(), mode);
#endif
}

bool IsFolderSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

std::string FolderPart(const std::string& path) {
    // i is one past the character tested, so the unsigned index ends at 0 without wrapping; "a/b"
    // matches at i = 2 and gives "a/".
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsFolderSeparator(path[i - 1])) return path.substr(0, i);
    return std::string();
}

std::string FileNamePart(const std::string& path) { return path.substr(FolderPart(path).size()); }

std::string WithTrailingSeparator(const std::string& folder) {
    if (!folder.empty() && folder.back() == kPathSeparator) return folder;
#ifdef _WIN32
    if (!folder.empty() && folder.back() == '/') return folder;
#endif
    return folder + kPathSeparator;
}

std::string FileKey(const std::string& path) {
    std::error_code error;
    std::filesystem::path key = std::filesystem::weakly_canonical(PathFromUtf8(path), error);
    // When the links cannot be resolved, the key falls back to the absolute path with its links
    // left in.
    if (error) key = std::filesystem::absolute(PathFromUtf8(path), error);
    return Utf8FromPath(key.lexically_normal());
}
