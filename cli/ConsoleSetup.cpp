/*
 * Brings the arguments and the standard streams into one form on Windows, so the rest of the
 * program needs no platform cases.
 */
#include "cli/ConsoleSetup.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "base/Paths.h"
#endif

TUtf8Arguments::TUtf8Arguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) Texts.push_back(Utf8FromPath(std::filesystem::path(wide[i])));
        LocalFree(wide);
    }
    if (Texts.empty())
#endif
        Texts.assign(argv, argv + argc);
    // Taken only once Texts is complete: a growing vector moves its strings, and pointers to their
    // characters taken earlier could dangle.
    for (std::string& text : Texts) Pointers.push_back(text.data());
}

void PrepareStandardStreams() {
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
    // The progress line redraws itself with ANSI sequences, which a console
    // takes only when asked to (Windows 10 and later).
    const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when standard error is redirected, and then no mode is set.
    if (GetConsoleMode(console, &mode)) SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}
