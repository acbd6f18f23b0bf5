/*
 * Converts between UTF-8 text and std::filesystem::path, opens files by UTF-8 name, splits paths
 * at their last separator and derives a key for comparing files. The splitting looks at the text
 * alone, while FileKey also asks the file system, so its result depends on the current folder and
 * on links. No function keeps state between calls.
 */
#include "base/Paths.h"

#include <vector>

#ifdef _WIN32
#include <wchar.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    // The bytes pass through char8_t because a path built from plain char would be read in the
    // system's narrow encoding, which on Windows need not be UTF-8.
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
    // The index runs one past the character tested, so the unsigned count stops at 0 without
    // wrapping; "a/b.txt" matches at i = 2 and gives "a/".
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

#ifdef _WIN32
namespace {

// Windows drops the period that ends a folder's name and the periods and
// spaces that end the last name ("o.\a.adp " is o\a.adp), and takes names
// in any case.
std::filesystem::path AsWindowsTakesIt(const std::filesystem::path& path) {
    std::vector<std::wstring> names;
    for (const std::filesystem::path& part : path.relative_path()) names.push_back(part.native());
    std::filesystem::path taken = path.root_path();
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::wstring& name = names[i];
        if (name == L"." || name == L"..") {
        } else if (i + 1 < names.size()) {
            // Only a single final period goes: "o." becomes "o", while "o.." stays as it is.
            if (name.size() > 1 && name.back() == L'.' && name[name.size() - 2] != L'.') name.pop_back();
        } else {
            while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
        }
        taken /= name;
    }
    std::wstring text = taken.native();
    if (!text.empty()) {
        std::wstring upper(text.size(), L'\0');
        const int size = static_cast<int>(text.size());
        // If the mapping fails, the text keeps its case and is still returned.
        if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), size, upper.data(), size, nullptr,
                          nullptr, 0) == size)
            text = upper;
    }
    return text;
}

} // namespace
#endif

std::string FileKey(const std::string& path) {
    std::error_code error;
    // Absolute first: weakly_canonical leaves a relative path of which
    // nothing exists as it stands, so that "./o/a" and "o/a" would differ
    // until the folder o is made.
    std::filesystem::path key = std::filesystem::absolute(PathFromUtf8(path), error);
    if (error) key = PathFromUtf8(path);
    const std::filesystem::path absolute = key;
    // Links are resolved before lexically_normal runs, since removing "link/.." as text would lose
    // the folder the link leads to.
    key = std::filesystem::weakly_canonical(absolute, error);
    if (error) key = absolute;
    key = key.lexically_normal();
#ifdef _WIN32
    key = AsWindowsTakesIt(key);
#endif
    return Utf8FromPath(key);
}
