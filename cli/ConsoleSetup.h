#pragma once
#include <string>
#include <vector>

// The command line as UTF-8 text. On Windows it is read from the wide command
// line: the narrow argv there is in the ANSI code page, which cannot name
// every file. Elsewhere the arguments are taken as they are.
class TUtf8Arguments {
public:
    TUtf8Arguments(int argc, char** argv);
    int Count() const { return static_cast<int>(Pointers.size()); }
    char** Values() { return Pointers.data(); }

private:
    std::vector<std::string> Texts;
    std::vector<char*> Pointers;
};

// On Windows: UTF-8 console output with ANSI sequences, and standard output
// and error in binary
// mode, so that what the program prints (a decoded wave on standard output
// too) is the same bytes as elsewhere. Nothing elsewhere.
void PrepareStandardStreams();
