#pragma once
#include <cstdint>
#include <optional>

#include "audio/SourceReader.h"

// A RIFF/WAVE source as the wave reader understood it: the canonical 44-byte
// header of what it found, then the bytes of its data chunk. The sound-file
// library reads this view where it would refuse the file's own layout (data
// before fmt, two data chunks, a data size of 0 left by a streaming writer),
// so that preparation takes every wave the plain reading takes.
class TCanonicalWaveView : public TSourceReader {
public:
    TCanonicalWaveView(TSourceReader& source, const unsigned char (&header)[44], std::uint64_t dataOffset,
                       std::uint64_t dataSize);
    std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t size) override;
    std::uint64_t Size() const override { return 44 + DataSize; }

private:
    TSourceReader& Source;
    unsigned char Header[44];
    std::uint64_t DataOffset;
    std::uint64_t DataSize;
};

// The view of a wave whose format its 16-byte fmt chunk describes fully (PCM,
// float, A-law, mu-law); nothing for any other source, which the library then
// reads as it is.
std::optional<TCanonicalWaveView> CanonicalWaveView(TSourceReader& source);
