/*
 * Carries an output from creation into place: Begin, the blocks, End, then Commit or Drop. Good is
 * the state these steps share: once a failure clears it, Write and End do nothing and Commit only
 * lists the kind as not written.
 */
#include "core/sinks/OutputSink.h"

#include "core/messages/Messages.h"

void TOutputSink::Begin(TConversionResult& result) {
    Good = File.Create(Path);
    if (!Good) {
        result.Failures.push_back(MakeFailure(TFailureKind::CantCreate, Path));
        return;
    }
    WriteHead(result);
}

void TOutputSink::Add(std::span<const std::uint8_t>, TConversionResult&) {}
void TOutputSink::AddPlayed(std::span<const std::uint8_t>, TConversionResult&) {}
void TOutputSink::AddPlayed(std::span<const std::int16_t>, TConversionResult&) {}

void TOutputSink::End(std::uint64_t binarySize, TConversionResult& result) {
    if (!Good) return;
    WriteEnd(binarySize, result);
    if (Good && !File.Complete()) Fail(result);
}

void TOutputSink::Commit(TConversionResult& result) {
    if (Good && File.Commit()) {
        result.Written.push_back({Kind, Path, Size, File.Digest()});
        return;
    }
    // Good still set here means File.Commit itself failed; a sink that stopped earlier has already
    // added its failure, or was dropped without one.
    if (Good) result.Failures.push_back(MakeFailure(TFailureKind::WriteFailed, Path));
    result.NotWritten.push_back(Kind);
}

void TOutputSink::Drop() {
    Good = false;
    File.Discard();
}

void TOutputSink::Write(const void* bytes, std::size_t size, TConversionResult& result) {
    if (!Good) return;
    Size += size;
    if (!File.Write(bytes, size)) Fail(result);
}

void TOutputSink::Fail(TConversionResult& result) {
    Drop();
    result.Failures.push_back(MakeFailure(TFailureKind::WriteFailed, Path));
}
