#pragma once
#include "audio/SampleLoader.h"
#include "base/OutputFile.h"
#include "base/Progress.h"
#include "core/ConversionJob.h"

// Thrown out of the coder's progress callback to abandon a file.
struct TConversionCancelled {};

// Whether the job is coded block by block, its memory not growing with the
// source: ADPCM with a look-ahead search (Fast and Normal Mode), the samples
// not kept for the window, and no C header (which is made from the whole
// binary).
bool CanConvertStreamed(const TConversionJob& job);

// Codes the samples block by block and writes the binary, the listing and the
// preview to their temporaries as they are made; all are put in place
// together at the end, as the whole-file path does. previewHeader is the
// preview's head, known before the first sample. With MeasureError the
// result's Stats compare the decoded stream with the work samples.
void ConvertStreamed(const TConversionJob& job, TSampleBlockReader& samples, const TWaveHeader& previewHeader,
                     TOutputFile& binary, const TPercentFn& progress, TConversionResult& result);
