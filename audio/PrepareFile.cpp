#include <memory>
#include <optional>

#include "audio/CanonicalWaveView.h"
#include "audio/Prepare.h"
#include "audio/PrepareGather.h"
#include "audio/PreparePasses.h"

namespace {

TPrepareFailure Unreadable(const TSoundFileError& error) { return {TPrepareError::Unreadable, error}; }

} // namespace

TPreparedWave PrepareSoundFile(TSourceReader& source, const std::string& path, const TPrepareOptions& options,
                               int keptBits) {
    TPreparedWave result;
    if (const std::optional<TPrepareOptionsProblem> problem = PrepareOptionsProblem(options)) {
        result.Error = TPrepareFailure{TPrepareError::BadOptions, std::nullopt, problem};
        return result;
    }
    // A wave the wave reader makes sense of is handed over as the canonical
    // wave of what it read, so that both ways accept the same waves.
    std::optional<TCanonicalWaveView> canonical = CanonicalWaveView(source);
    TSourceReader& bytes = canonical ? static_cast<TSourceReader&>(*canonical) : source;
    TSoundFileBlockReader reader(bytes, path);
    if (reader.Failure()) {
        result.Error = Unreadable(*reader.Failure());
        return result;
    }
    TGathered sound;
    result.Error = Gather(reader, path, options, sound);
    if (result.Error) return result;
    result.Warnings = reader.Warnings();

    if (options.RemoveDc && !RemoveDc(sound)) {
        result.Error = TPrepareFailure{TPrepareError::ResampleFailed};
        return result;
    }
    const std::optional<double> factor = LevelFactor(sound, options);
    TKeptFrames kept{0, sound.Frames()};
    if (options.TrimDbfs) {
        kept = AudibleFrames(sound, factor, *options.TrimDbfs);
        if (kept.First == kept.End) {
            result.Error = TPrepareFailure{TPrepareError::NothingAboveTrim};
            return result;
        }
    }
    if ((kept.End - kept.First) * sound.Channels > kMaxPreparedSamples) {
        result.Error = TPrepareFailure{TPrepareError::TooLong};
        return result;
    }
    auto wave = std::make_unique<TScratchSource>();
    result.Clipped = WritePreparedWave(sound, factor, kept, keptBits, options.Dither, *wave);
    result.Wave = std::move(wave);
    return result;
}

TPreparedWave PrepareSoundFile(const std::string& path, const TPrepareOptions& options, int keptBits) {
    std::unique_ptr<TFileSource> source = OpenSourceFile(path);
    if (!source) {
        TPreparedWave result;
        result.Error = Unreadable(TSoundFileBlockReader(path).Failure().value_or(NoSamplesError(path)));
        return result;
    }
    return PrepareSoundFile(*source, path, options, keptBits);
}
