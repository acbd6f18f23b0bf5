/*
 * Runs the job on its own copy, with the caller's cancel flag and progress function set, and turns
 * std::bad_alloc from the conversion into a failed result.
 */
#include "core/sets/SetConversion.h"

#include <new>

#include "core/conversion/ConvertFile.h"
#include "core/messages/Messages.h"

TConversionResult ConvertSoundJob(TConversionJob job, const std::atomic<bool>* cancel, const TProgressFn& progress) {
    job.Cancel = cancel;
    job.Progress = progress;
    try {
        return ConvertFile(job);
    } catch (const std::bad_alloc&) {
        TConversionResult result;
        result.Failures.push_back(MakeFailure(TFailureKind::OutOfMemory, job.SourcePath));
        return result;
    }
}
