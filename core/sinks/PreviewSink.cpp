// The decoded preview: the source's wave header, then what the chip plays.
#include <vector>

#include "core/sinks/OutputSink.h"

namespace {

class TPreviewSink : public TOutputSink {
public:
    TPreviewSink(const std::string& path, const TWaveHeader& head) : TOutputSink(TOutputKind::Preview, path), Head(head) {}

    void AddPlayed(std::span<const std::uint8_t> played, TConversionResult& result) override {
        Write(played.data(), played.size(), result);
    }
    void AddPlayed(std::span<const std::int16_t> played, TConversionResult& result) override {
        // Write would ignore the bytes after a failure anyway; returning here saves building them.
        if (!Ok()) return;
        Bytes.clear();
        for (const std::int16_t value : played) {
            // Splitting the unsigned value puts the low byte first whatever the machine's byte
            // order: -2 becomes 0xFFFE and is written as FE FF.
            const auto u = static_cast<std::uint16_t>(value);
            Bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
            Bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        }
        Write(Bytes.data(), Bytes.size(), result);
    }

private:
    void WriteHead(TConversionResult& result) override {
        unsigned char bytes[44];
        WaveHeaderToBytes(Head, bytes);
        Write(bytes, sizeof bytes, result);
    }

    // Held by value, since WriteHead uses it only at Begin, when the heads given to
    // MakePreviewSink may be gone.
    TWaveHeader Head;
    // Kept between calls so that clear() leaves its capacity for the next block.
    std::vector<std::uint8_t> Bytes;
};

} // namespace

std::unique_ptr<TOutputSink> MakePreviewSink(const TConversionJob&, const std::string& path,
                                             const TOutputHeads& heads) {
    return std::make_unique<TPreviewSink>(path, heads.Preview);
}
