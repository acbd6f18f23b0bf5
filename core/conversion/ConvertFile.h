#pragma once
#include <memory>
#include <optional>

#include "audio/SourceReader.h"
#include "audio/WaveHeader.h"
#include "base/OutputFile.h"
#include "core/conversion/ConversionJob.h"

// A job's source once opened: its reader, its header as read and its description.
struct TOpenedSource {
    std::unique_ptr<TSourceReader> Reader;
    TWaveHeader Header{};
    TSourceLayout Layout;
    TSourceDescription Description;
    bool CutShort = false; // a stream longer than any source of a stream for the chip
};

// Opens the job's source and reads its header; nothing when it cannot be opened.
std::optional<TOpenedSource> OpenJobSource(const TConversionJob& job);

// Converts an opened source whose binary output has been created: reads the
// samples block by block, codes them, writes the binary, the listing, the C
// header and the preview to temporaries as they are made and puts them in
// place together at the end. On cancel or a failure of the binary nothing is
// written; an earlier file of the same name stays as it was.
TConversionResult ConvertOpenedSource(const TConversionJob& job, TOpenedSource& source, TOutputFile& binary);

// All of it for one file: open, create the binary, convert.
TConversionResult ConvertFile(const TConversionJob& job);

// What the job would give, coded in memory with the samples kept; no file is
// written (InMemoryOnly and KeepSamples are implied).
TConversionResult CodeInMemory(TConversionJob job);
