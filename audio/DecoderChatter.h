#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// The decoders behind the sound-file library (mpg123 above all) print their
// own notes on stderr, naming no file and ignoring -q. While one of these is
// alive, whatever the process writes to stderr goes to a private file instead;
// Text() gives it afterwards, so the caller can say it in one line that names
// the file. Captures are taken one at a time across threads (stderr is one
// for the whole process), so keep each around a single library call.
class TDecoderChatter {
public:
    TDecoderChatter();
    ~TDecoderChatter();
    TDecoderChatter(const TDecoderChatter&) = delete;
    TDecoderChatter& operator=(const TDecoderChatter&) = delete;
    // What was written so far, as it was written.
    std::string Text();

private:
    std::FILE* Capture = nullptr;
    int SavedStderr = -1;
};

// The program's own lines on stderr while other threads read sound files:
// holds captures off while it lives, so that no line goes into one of them
// instead of the terminal.
class TStderrTurn {
public:
    TStderrTurn();
    ~TStderrTurn();
    TStderrTurn(const TStderrTurn&) = delete;
    TStderrTurn& operator=(const TStderrTurn&) = delete;
};

// Chatter's first line that holds anything, and how many such lines it has.
struct TChatterLines {
    std::string First;
    std::size_t Count = 0;
};
TChatterLines SplitChatter(const std::string& chatter);
