#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Builders for wave files in layouts other than the plain 44-byte one, and a
// bridge to sox for files made by a real tool.

using TBytes = std::vector<std::uint8_t>;

// A field of the packed header as a value: EXPECT_EQ binds references, and a
// reference to a packed member may be misaligned.
template <class T> T Field(T value) { return value; }

TBytes Le16(std::uint16_t v);
TBytes Le32(std::uint32_t v);
TBytes Concat(const std::vector<TBytes>& parts);
TBytes Samples16Bytes(const std::vector<std::int16_t>& samples);

// One chunk: id, size, body and the pad byte that an odd body needs.
TBytes Chunk(const std::string& id, const TBytes& body);
// A chunk whose size field says sizeField, followed by body as given.
TBytes ChunkWithSize(const std::string& id, std::uint32_t sizeField, const TBytes& body);
// "RIFF", the true size, "WAVE", then the chunks.
TBytes RiffWave(const std::vector<TBytes>& chunks);

// The 16 bytes of a PCM-style fmt body, optionally followed by extra bytes.
TBytes FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
               const TBytes& extra = {});
// A 40-byte WAVE_FORMAT_EXTENSIBLE fmt body with the given sub-format tag.
TBytes ExtensibleFmtBody(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint16_t subFormat);

// The 44 bytes of the canonical header that describes such a source.
TBytes CanonicalHeaderBytes(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                            std::uint32_t dataSize);

bool HaveSox();
// Runs sox with the arguments (quoted by the caller where needed); true on exit 0.
bool RunSox(const std::string& arguments);
