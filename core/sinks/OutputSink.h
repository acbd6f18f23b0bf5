#pragma once
// The outputs of a conversion as sinks: each one its own atomic output file,
// begun before the first block, fed every block as it is coded, ended once the
// binary is whole and put in place after the binary. Which sinks a job gets
// comes from one table (OutputSinkTable.cpp): a new output is one sink file,
// one row there and the option that asks for it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/WaveHeader.h"
#include "base/OutputFile.h"
#include "core/conversion/ConversionJob.h"

// The heads of the outputs that carry one, known before the first sample.
struct TOutputHeads {
    TWaveHeader Preview;    // the decoded preview of an ADPCM stream
    TWaveHeader NineBitPcm; // the 9-bit PCM wave
};

// One output beside the binary. A sink that fails stops there and fails alone;
// its failure is added to the result when it happens.
class TOutputSink {
public:
    TOutputSink(TOutputKind kind, std::string path) : Kind(kind), Path(std::move(path)) {}
    virtual ~TOutputSink() = default;
    TOutputSink(const TOutputSink&) = delete;
    TOutputSink& operator=(const TOutputSink&) = delete;

    // Creates the file and writes what comes before the data.
    void Begin(TConversionResult& result);
    // The binary's next bytes.
    virtual void Add(std::span<const std::uint8_t> bytes, TConversionResult& result);
    // What the chip plays next, as the preview holds it (8-bit: value + 128).
    virtual void AddPlayed(std::span<const std::uint8_t> played, TConversionResult& result);
    virtual void AddPlayed(std::span<const std::int16_t> played, TConversionResult& result);
    // The binary is whole: writes what needs its size and completes the file.
    void End(std::uint64_t binarySize, TConversionResult& result);
    // Puts the completed file in place; a sink that failed is listed as not written.
    void Commit(TConversionResult& result);
    // Abandons the file without a message (its companion failed).
    void Drop();

    bool Ok() const { return Good; }
    // Before Begin: the written output carries its digest (TOutputFile::KeepDigest).
    void KeepDigest() { File.KeepDigest(); }
    const TOutputKind Kind;
    const std::string Path;

protected:
    virtual void WriteHead(TConversionResult&) {}
    virtual void WriteEnd(std::uint64_t /*binarySize*/, TConversionResult&) {}
    void Write(const std::string& text, TConversionResult& result) { Write(text.data(), text.size(), result); }
    void Write(const void* bytes, std::size_t size, TConversionResult& result);
    void Fail(TConversionResult& result);
    TOutputFile File;

private:
    bool Good = false;
    std::uint64_t Size = 0;
};

// The sinks of a job's outputs beside the binary, in the order they are put in place.
std::vector<std::unique_ptr<TOutputSink>> MakeOutputSinks(const TConversionJob& job, const TOutputHeads& heads);

// An output whose file is dropped when the one it goes with failed (the C
// header with its listing); nothing otherwise.
const TOutputKind* CompanionOf(TOutputKind kind);

// The writers, one file each.
std::unique_ptr<TOutputSink> MakeListingSink(const TConversionJob& job, const std::string& path,
                                             const TOutputHeads& heads);
std::unique_ptr<TOutputSink> MakeCArraySink(const TConversionJob& job, const std::string& path,
                                            const TOutputHeads& heads);
std::unique_ptr<TOutputSink> MakePreviewSink(const TConversionJob& job, const std::string& path,
                                             const TOutputHeads& heads);
