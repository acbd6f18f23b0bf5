#include "core/SourceSamples.h"

#include "audio/SampleLoader.h"
#include "core/Messages.h"

TSourceSamples LoadSourceSamples(const std::string& path, int resolution) {
    TSourceSamples out;
    std::unique_ptr<TFileSource> file = OpenSourceFile(path);
    if (!file) {
        out.Failure = MakeFailure(TFailureKind::SourceNotFound, path);
        return out;
    }
    TWaveHeader header{};
    const TSourceLayout layout = ReadWaveHeader(*file, header);
    if (!IsWaveHeader(header)) header.FormatTag = kFormatTagRaw; // as the run does
    TWorkSamples samples;
    const TLoadError error = LoadSamples(*file, layout, header, resolution, samples);
    if (error != TLoadError::None) {
        out.Failure = MakeFailure(error == TLoadError::NotPcm ? TFailureKind::NotPcm : TFailureKind::BadWidth, path,
                                  header.FormatTag);
        return out;
    }
    out.Header = header;
    if (resolution == 8)
        out.Values.assign(samples.Samples8.begin(), samples.Samples8.end());
    else
        out.Values.assign(samples.Samples16.begin(), samples.Samples16.end());
    return out;
}

std::string FailureLine(const TFailure& failure, const std::string& sourcePath) {
    // Messages such as the width refusal do not say which file they are about.
    if (failure.Text.find("\"" + sourcePath + "\"") != std::string::npos) return failure.Text;
    return sourcePath + ": " + failure.Text;
}
