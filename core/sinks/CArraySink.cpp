// The binary as a C header; its length goes after the array, so it is written
// as the bytes come.
#include "base/Paths.h"
#include "core/sinks/OutputSink.h"
#include "writers/CArray.h"

namespace {

class TCArraySink : public TOutputSink {
public:
    explicit TCArraySink(const std::string& path) : TOutputSink(TOutputKind::CArray, path), Text(FileNamePart(path)) {}

    void Add(std::span<const std::uint8_t> bytes, TConversionResult& result) override {
        if (Ok()) Write(Text.Next(bytes), result); // no text made for nothing
    }

private:
    void WriteHead(TConversionResult& result) override { Write(Text.Head(), result); }
    void WriteEnd(std::uint64_t, TConversionResult& result) override { Write(Text.Tail(), result); }

    TCArrayText Text;
};

} // namespace

std::unique_ptr<TOutputSink> MakeCArraySink(const TConversionJob&, const std::string& path, const TOutputHeads&) {
    return std::make_unique<TCArraySink>(path);
}
