#pragma once
#include <cstdio>
#include <string>
#include <vector>

// What the command line prints. A file's name may hold any byte, and a
// control character in it would move the cursor, clear the screen or retitle
// the terminal; so every line is escaped here, where it is printed, and
// nowhere before: the texts that core makes are the raw ones the window shows.

// Control characters as \n, \t, \r or \xHH; all else as it is.
std::string EscapeControls(const std::string& text);

// The line escaped, then a line break.
void PrintLine(std::FILE* stream, const std::string& line);
void PrintLines(std::FILE* stream, const std::vector<std::string>& lines);
// Lines in one text, each ending in '\n': each escaped, the breaks kept.
void PrintBlock(std::FILE* stream, const std::string& text);
