// The assembler listing. Its head holds the binary's length, known only at the
// end: a head of the same size stands in for it until then. A listing written
// into a device cannot go back, so it is held whole instead.
#include "core/sinks/OutputSink.h"
#include "writers/AsmListing.h"

namespace {

class TListingSink : public TOutputSink {
public:
    TListingSink(const TConversionJob& job, const std::string& path)
        : TOutputSink(TOutputKind::Listing, path), Name(job.Names.Listing), Syntax(job.ListingSyntax), Body(Syntax) {}

    void Add(std::span<const std::uint8_t> bytes, TConversionResult& result) override {
        if (!Ok()) return;
        const std::string text = Body.Next(bytes);
        if (Held)
            HeldText += text;
        else
            Write(text, result);
    }

private:
    void WriteHead(TConversionResult& result) override {
        Held = File.InPlace();
        if (!Held) Write(AsmListingHead(0, Name, Syntax), result);
    }
    void WriteEnd(std::uint64_t binarySize, TConversionResult& result) override {
        const std::string head = AsmListingHead(static_cast<std::uint32_t>(binarySize), Name, Syntax);
        if (Held) {
            Write(head, result);
            Write(HeldText, result);
        } else if (!File.WriteAt(0, head.data(), head.size())) {
            Fail(result);
        }
        Write(AsmListingTail(Syntax), result);
    }

    std::string Name;
    TListingSyntax Syntax;
    TAsmListingBody Body;
    bool Held = false;
    std::string HeldText;
};

} // namespace

std::unique_ptr<TOutputSink> MakeListingSink(const TConversionJob& job, const std::string& path,
                                             const TOutputHeads&) {
    return std::make_unique<TListingSink>(job, path);
}
