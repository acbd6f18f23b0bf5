/*
 * Turns a sound source into a 16-bit wave: the samples are gathered into one TGathered, which the
 * optional passes and the final write then work on in a fixed order. A stage that fails puts its
 * reason in the result's Error and ends the run. Cancelling arrives as an exception instead, and
 * the overload taking an open source makes it an ordinary failure.
 */
#include <memory>
#include <optional>

#include "audio/CanonicalWaveView.h"
#include "audio/Prepare.h"
#include "audio/PrepareGather.h"
#include "audio/PreparePasses.h"

namespace {

TPrepareFailure Unreadable(const TSoundFileError& error) { return {TPrepareError::Unreadable, error}; }

// The normalisation reads the peak in a pass of its own; a gain needs none.
bool PeakPass(const TPrepareOptions& options) { return options.NormalizeDbfs && !options.GainDb; }

// The steps' units: two for the gathering, one for each pass it takes.
int PrepareUnits(const TPrepareOptions& options) {
    // Must agree with the units begun in Gather and Prepare, or the progress share is off. DC
    // removal and trimming without normalisation make 2 + 1 + 0 + 1 + 1 = 5, the last being the
    // write.
    return 2 + int(options.RemoveDc) + int(PeakPass(options)) + int(options.TrimDbfs.has_value()) + 1;
}

TPreparedWave Prepare(TSourceReader& source, const std::string& path, const TPrepareOptions& options, int keptBits,
                      TPrepareSteps& steps) {
    TPreparedWave result;
    if (const std::optional<TPrepareOptionsProblem> problem = PrepareOptionsProblem(options)) {
        result.Error = TPrepareFailure{TPrepareError::BadOptions, std::nullopt, problem};
        return result;
    }
    // A wave the wave reader makes sense of is handed over as the canonical
    // wave of what it read, so that both ways accept the same waves.
    std::optional<TCanonicalWaveView> canonical = CanonicalWaveView(source);
    // The view refers to source and the block reader reads through either, so both have to outlive
    // the reader.
    TSourceReader& bytes = canonical ? static_cast<TSourceReader&>(*canonical) : source;
    TSoundFileBlockReader reader(bytes, path);
    if (reader.Failure()) {
        result.Error = Unreadable(*reader.Failure());
        return result;
    }
    TGathered sound;
    result.Error = Gather(reader, path, options, sound, steps);
    if (result.Error) return result;
    result.Warnings = reader.Warnings();

    if (options.RemoveDc) {
        steps.Begin(1);
        if (!RemoveDc(sound, steps)) {
            result.Error = TPrepareFailure{TPrepareError::ResampleFailed};
            return result;
        }
    }
    // LevelFactor runs in every case, but a unit is begun only when it has a peak to look for.
    if (PeakPass(options)) steps.Begin(1);
    const std::optional<double> factor = LevelFactor(sound, options, steps);
    // End is exclusive; without trimming every frame is kept.
    TKeptFrames kept{0, sound.Frames()};
    if (options.TrimDbfs) {
        steps.Begin(1);
        kept = AudibleFrames(sound, factor, *options.TrimDbfs, steps);
        if (kept.First == kept.End) {
            result.Error = TPrepareFailure{TPrepareError::NothingAboveTrim};
            return result;
        }
    }
    // Checked on what trimming left, so a longer sound may still fit. In stereo, 1073741814 frames
    // is the most that passes.
    if ((kept.End - kept.First) * sound.Channels > kMaxPreparedSamples) {
        result.Error = TPrepareFailure{TPrepareError::TooLong};
        return result;
    }
    auto wave = std::make_unique<TScratchSource>();
    steps.Begin(1);
    // Gather already brought infinities down to full scale, so their count is added here.
    result.Clipped = sound.Infinite + WritePreparedWave(sound, factor, kept, keptBits, options.Dither, *wave, steps);
    result.Wave = std::move(wave);
    steps.End();
    return result;
}

} // namespace

TPreparedWave PrepareSoundFile(TSourceReader& source, const std::string& path, const TPrepareOptions& options,
                               int keptBits, const TPrepareControl& control) {
    TPrepareSteps steps(control, PrepareUnits(options));
    try {
        return Prepare(source, path, options, keptBits, steps);
    } catch (const TPrepareStopped&) {
        // A fresh result, since the one Prepare was filling is gone with the unwinding.
        TPreparedWave result;
        result.Error = TPrepareFailure{TPrepareError::Cancelled};
        return result;
    }
}

TPreparedWave PrepareSoundFile(const std::string& path, const TPrepareOptions& options, int keptBits,
                               const TPrepareControl& control) {
    std::unique_ptr<TFileSource> source = OpenSourceFile(path);
    if (!source) {
        TPreparedWave result;
        // This reader is made only to learn why the file won't open; the fallback serves if it
        // reports no failure.
        result.Error = Unreadable(TSoundFileBlockReader(path).Failure().value_or(NoSamplesError(path)));
        return result;
    }
    return PrepareSoundFile(*source, path, options, keptBits, control);
}
