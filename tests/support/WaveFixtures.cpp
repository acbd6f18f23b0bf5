/*
 * Assembles wave images from byte pieces: small field builders feed Concat, a fmt body goes into a
 * chunk, and chunks go into a RIFF file. Sizes are computed from the bodies unless the caller
 * supplies them. The closing functions run sox through the shell and judge it by its exit status
 * alone.
 */
#include "support/WaveFixtures.h"

#include <cstdlib>

TBytes Le16(std::uint16_t v) { return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)}; }

TBytes Le32(std::uint32_t v) {
    TBytes b;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    return b;
}

TBytes Concat(const std::vector<TBytes>& parts) {
    TBytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TBytes Samples16Bytes(const std::vector<std::int16_t>& samples) {
    TBytes out;
    for (std::int16_t s : samples) {
        const TBytes b = Le16(static_cast<std::uint16_t>(s));
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

static TBytes Id(const std::string& id) { return TBytes(id.begin(), id.end()); }

// Nothing is compared or padded here, so a chunk can claim more or fewer bytes than it carries.
TBytes ChunkWithSize(const std::string& id, std::uint32_t sizeField, const TBytes& body) {
    return Concat({Id(id), Le32(sizeField), body});
}

TBytes Chunk(const std::string& id, const TBytes& body) {
    TBytes c = ChunkWithSize(id, static_cast<std::uint32_t>(body.size()), body);
    // The pad byte is added after the size is fixed: a 3-byte body keeps size 3 but its chunk
    // takes 12 bytes.
    if (body.size() % 2 == 1) c.push_back(0);
    return c;
}

TBytes RiffWave(const std::vector<TBytes>& chunks) {
    const TBytes body = Concat(chunks);
    // The extra 4 bytes are the "WAVE" id, so one 24-byte chunk gives a size of 28.
    return Concat({Id("RIFF"), Le32(static_cast<std::uint32_t>(body.size() + 4)), Id("WAVE"), body});
}

TBytes FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const TBytes& extra) {
    // Computed in 64 bits because large channel and bit counts would overflow int; the fields then
    // keep the low bits.
    const std::uint64_t align = static_cast<std::uint64_t>(channels) * bits / 8;
    return Concat({Le16(tag), Le16(channels), Le32(rate), Le32(static_cast<std::uint32_t>(rate * align)),
                   Le16(static_cast<std::uint16_t>(align)), Le16(bits), extra});
}

TBytes ExtensibleFmtBody(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint16_t subFormat) {
    const TBytes guidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    // The 22 counts the bytes after its own field: 2 + 4 + 2 + 14. The speaker mask is 3 for front
    // left and right, or 4 for front centre.
    return FmtBody(0xFFFE, channels, rate, bits,
                   Concat({Le16(22), Le16(bits), Le32(channels == 2 ? 3 : 4), Le16(subFormat), guidTail}));
}

TBytes CanonicalHeaderBytes(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                            std::uint32_t dataSize) {
    return Concat({Id("RIFF"), Le32(dataSize + 36), Id("WAVEfmt "), Le32(16), FmtBody(tag, channels, rate, bits),
                   Id("data"), Le32(dataSize)});
}

#ifdef _WIN32
static const std::string kQuiet = " >NUL 2>&1";
#else
static const std::string kQuiet = " >/dev/null 2>&1";
#endif

// The shell reports failure for a command it cannot find, so a missing sox gives false.
bool HaveSox() { return std::system(("sox --version" + kQuiet).c_str()) == 0; }

bool RunSox(const std::string& arguments) { return std::system(("sox " + arguments + kQuiet).c_str()) == 0; }
