#pragma once
#include <optional>
#include <string>

#include "audio/SampleLoader.h"
#include "audio/WaveHeader.h"
#include "core/ConversionContext.h"
#include "core/ConversionSettings.h"
#include "support/RecordingHost.h"
#include "support/TestFiles.h"
#include "support/WaveFixtures.h"

inline TBytes HeaderBytes(const TWaveHeader& header) {
    TBytes bytes(44);
    WaveHeaderToBytes(header, bytes.data());
    return bytes;
}

inline TWaveHeader HeaderOf(TBytes bytes) {
    bytes.resize(44);
    return WaveHeaderFromBytes(bytes.data());
}

inline TBytes FirstBytes(const TBytes& bytes, std::size_t count) {
    TBytes out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
    out.resize(count);
    return out;
}

// A source on disk read the way a run reads it: header, wave test, samples.
struct TLoadedSource {
    bool Opened = false;
    bool Loaded = false;
    TWaveHeader Header{};
    std::uint64_t DataOffset = 0;
    bool IsRiffWave = false;
    TConversionContext Context;
};

class TAudioTest {
public:
    TTempDir Dir;
    TConversionSettings Settings;
    TRecordingHost Host{Settings};

    std::string Write(const std::string& name, const TBytes& bytes) {
        const std::string path = Dir.File(name);
        WriteBytes(path, bytes);
        return path;
    }

    // Loads like the runs do; resolution 0 stops after the header.
    TLoadedSource Load(const std::string& path, int resolution) {
        TLoadedSource out;
        std::optional<TSourceFile> source = ReadWaveHeader(path, out.Header, Host);
        if (!source) return out;
        out.Opened = true;
        out.DataOffset = source->DataOffset;
        out.IsRiffWave = source->IsRiffWave;
        if (resolution == 0) return out;
        if (!IsWaveHeader(out.Header)) out.Header.FormatTag = kFormatTagRaw;
        out.Loaded = LoadSamples(out.Context, *source, out.Header, resolution, Host);
        return out;
    }
};
