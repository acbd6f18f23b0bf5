#pragma once
#include <cstdint>
#include <string>

namespace CLI {
class App;
}

// Rate written into a decoded wave when none is given: the stream does not
// record its rate, and 8000 Hz is the usual rate of speech and effects on
// such chips.
inline constexpr std::uint32_t kDefaultDecodeRate = 8000;

struct TDecodeOptions {
    std::string Input;
    std::string Output;
    int Resolution = 0; // 0: from the input's name
    std::uint32_t Rate = kDefaultDecodeRate;
    unsigned Channels = 1;
};

void AddDecodeCommand(CLI::App& app, TDecodeOptions& options);
// The status of a decode to standard output whose reader went away, as if
// SIGPIPE had ended it (128 + 13) also when SIGPIPE is ignored.
inline constexpr int kReaderGoneStatus = 141;

// Exit status: 0 written, 1 the stream could not be read or the wave written,
// 2 usage error (no resolution given or found in the name), kReaderGoneStatus.
int RunDecodeCommand(const TDecodeOptions& options);

// The resolution the tool's own naming put into a name (voice_9N.adp -> 9),
// or 0 when the name carries none of StreamNameEndingsText() before its extension.
int ResolutionFromName(const std::string& path);
