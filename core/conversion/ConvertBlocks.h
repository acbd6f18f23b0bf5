#pragma once
#include "audio/SampleLoader.h"
#include "base/OutputFile.h"
#include "codec/Progress.h"
#include "core/conversion/ConversionJob.h"
#include "core/sinks/OutputSink.h"

// Codes the samples block by block, whatever the format and mode, and writes
// the binary, the listing, the C header and the preview to their temporaries
// as they are made; all are put in place together at the end, one after the
// other, and only when the binary is complete. Memory does not grow with the
// source ("Best Mode", whose search needs the whole file, keeps it in pages
// of a temporary file), except for what KeepSamples asks to keep. With
// InMemoryOnly nothing is written. Throws TConversionCancelled when the job is
// cancelled.
void ConvertBlocks(const TConversionJob& job, TSampleBlockReader& samples, const TOutputHeads& heads,
                   TOutputFile& binary, const TProgressFn& progress, TConversionResult& result);
