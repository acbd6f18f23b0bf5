/*
 * Prints text with its control characters made visible. PrintBlock cuts a text at its line breaks
 * and passes each piece to PrintLine, which escapes it and adds the break again.
 */
#include "cli/TerminalText.h"

std::string EscapeControls(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; unsigned, UTF-8 text goes through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (u < 0x20 || u == 0x7F)
            out += std::string("\\x") + kHex[u >> 4] + kHex[u & 15];
        else
            out += c;
    }
    return out;
}

void PrintLine(std::FILE* stream, const std::string& line) {
    std::fputs(EscapeControls(line).c_str(), stream);
    std::fputc('\n', stream);
}

void PrintLines(std::FILE* stream, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) PrintLine(stream, line);
}

void PrintBlock(std::FILE* stream, const std::string& text) {
    // "a\n" prints one line, as at then equals the size; "a\n\nb" keeps its empty middle line.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        PrintLine(stream, text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
}
