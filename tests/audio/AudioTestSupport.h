/*
 * Gives the audio tests a fixture that writes files into a temporary folder and reads them back
 * through opening, header reading and sample loading. Load returns a TLoadedSource whose flags
 * tell how far the reading got. A file that can't be opened or loaded is reported as a message on
 * the fixture's Host, so a test looks there for the reason. The free functions convert between a
 * header and its 44 bytes and build the text of a refusal.
 */
#pragma once
#include <optional>
#include <string>

#include "audio/SampleLoader.h"
#include "audio/WaveHeader.h"
#include "core/options/ConversionSettings.h"
#include "core/messages/Messages.h"
#include "support/RecordingHost.h"
#include "support/TestFiles.h"
#include "support/WaveFixtures.h"

inline TBytes HeaderBytes(const TWaveHeader& header) {
    TBytes bytes(44);
    WaveHeaderToBytes(header, bytes.data());
    return bytes;
}

// The copy is resized first, so input shorter than 44 bytes is filled up with zeros and the raw
// pointer is not read past its end.
inline TWaveHeader HeaderOf(TBytes bytes) {
    bytes.resize(44);
    return WaveHeaderFromBytes(bytes.data());
}

// Gives exactly count bytes: 6 asked of a 4-byte array gives those 4 and two zeros.
inline TBytes FirstBytes(const TBytes& bytes, std::size_t count) {
    TBytes out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
    out.resize(count);
    return out;
}

// A source on disk read the way a run reads it: header, wave test, samples.
struct TLoadedSource {
    // Opened without Loaded means a header-only load or a refusal by the loader.
    bool Opened = false;
    bool Loaded = false;
    TWaveHeader Header{};
    std::uint64_t DataOffset = 0;
    bool IsRiffWave = false;
    struct {
        std::vector<std::int8_t> Samples8;
        std::vector<std::int16_t> Samples16;
        std::int32_t SampleCount = 0;
    } Context;
};

// The message a run shows for a loader's refusal.
inline std::string LoadErrorMessage(TLoadError error, const std::string& path, const TWaveHeader& header) {
    if (error == TLoadError::None) return std::string();
    return MakeFailure(error == TLoadError::NotPcm ? TFailureKind::NotPcm : TFailureKind::BadWidth, path,
                       header.FormatTag)
        .Text;
}

class TAudioTest {
public:
    TTempDir Dir;
    TConversionSettings Settings;
    // Built from Settings, which must therefore stay declared before it.
    TRecordingHost Host{Settings};

    std::string Write(const std::string& name, const TBytes& bytes) {
        const std::string path = Dir.File(name);
        WriteBytes(path, bytes);
        return path;
    }

    // Loads like the runs do; resolution 0 stops after the header.
    TLoadedSource Load(const std::string& path, int resolution) {
        TLoadedSource out;
        std::unique_ptr<TFileSource> source = OpenSourceFile(path);
        if (!source) {
            Host.ShowMessage(CantFindMessage(path));
            return out;
        }
        const TSourceLayout layout = ReadWaveHeader(*source, out.Header);
        out.Opened = true;
        out.DataOffset = layout.DataOffset;
        out.IsRiffWave = layout.IsRiffWave;
        if (resolution == 0) return out;
        // Comes after the header-only return, so resolution 0 leaves the format tag as it was
        // read.
        if (!IsWaveHeader(out.Header)) out.Header.FormatTag = kFormatTagRaw;
        TWorkSamples samples;
        const TLoadError error = LoadSamples(*source, layout, out.Header, resolution, samples);
        out.Loaded = error == TLoadError::None;
        if (!out.Loaded) Host.ShowMessage(LoadErrorMessage(error, path, out.Header));
        // Counted before the moves below, which take the samples out of the buffers.
        out.Context.SampleCount = static_cast<std::int32_t>(samples.Count(resolution));
        out.Context.Samples8 = std::move(samples.Samples8);
        out.Context.Samples16 = std::move(samples.Samples16);
        return out;
    }
};
