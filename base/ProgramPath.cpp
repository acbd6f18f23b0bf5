/*
 * Asks the system for the running executable's path and returns it as UTF-8, or an empty string on
 * failure.
 */
#include "base/ProgramPath.h"

#include <filesystem>
#include <vector>

#include "base/Paths.h"

#ifdef _WIN32
#include <windows.h>
#endif

std::string ProgramPath() {
#ifdef _WIN32
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A full buffer means a cut path: the size doubles, 260 to 520, and the call repeats.
        if (length < buffer.size()) return Utf8FromPath(std::filesystem::path(std::wstring(buffer.data(), length)));
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : Utf8FromPath(path);
#endif
}
