#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "audio/WaveHeader.h"

// The signed work samples of one source: 8-bit for resolution 8, 16-bit for 9.
struct TWorkSamples {
    std::vector<std::int8_t> Samples8;
    std::vector<std::int16_t> Samples16;
    std::size_t Count(int resolution) const { return resolution == 8 ? Samples8.size() : Samples16.size(); }
};

enum class TLoadError { None, NotPcm, BadWidth };

// A source's work samples delivered in blocks, so that a conversion need not
// hold them whole. The header is updated at once for the samples the file
// holds, as LoadSamples leaves it.
class TSampleBlockReader {
public:
    TSampleBlockReader(TSourceReader& source, const TSourceLayout& layout, TWaveHeader& header, int resolution);
    TLoadError Failure() const { return Error; }
    // Samples the source holds, and those delivered so far.
    std::size_t Count() const { return Total; }
    std::size_t Delivered() const { return Done; }
    // The next samples of resolution 8 or 9; how many arrived (0 at the end).
    std::size_t Read8(std::span<std::int8_t> into);
    std::size_t Read16(std::span<std::int16_t> into);
    // The header as it describes count samples.
    void UpdateHeader(TWaveHeader& header, std::size_t count) const;

private:
    TSourceReader& Source;
    int Resolution;
    TLoadError Error = TLoadError::None;
    bool Raw = false;
    bool Wide = false;
    bool UnsignedBytes = false;
    std::size_t Width = 1;
    std::uint64_t Offset = 0;
    std::size_t Total = 0;
    std::size_t Done = 0;
};

// Loads the source's samples for the resolution (8 or 9) and updates the header
// for what was loaded. A header that failed the wave test must carry format
// tag 0 (raw). Never delivers samples the file did not hold.
TLoadError LoadSamples(TSourceReader& source, const TSourceLayout& layout, TWaveHeader& header, int resolution,
                       TWorkSamples& out);

