#include "audio/WaveHeader.h"

#include <algorithm>
#include <cstring>

#include "audio/FormatTags.h"
#include "base/LittleEndian.h"

namespace {

bool SameId(const char* id, const char* text) { return std::memcmp(id, text, 4) == 0; }

std::uint32_t RiffSizeFor(std::uint32_t dataSize) {
    const std::uint64_t size = static_cast<std::uint64_t>(dataSize) + 36;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, UINT32_MAX));
}

// The first 44 bytes of a file as a plain writer lays them out: nothing to walk.
bool IsCanonicalLayout(const TWaveHeader& h) {
    return SameId(h.RiffId, "RIFF") && SameId(h.WaveId, "WAVE") && SameId(h.FmtId, "fmt ") && h.FmtSize == 16 &&
           SameId(h.DataId, "data");
}

// A data size is only a claim; the loader and every header written from this
// one must not count bytes the file does not hold. A size of 0 is what a
// streaming writer leaves: the data runs to the end of the file.
void CutDataSizeToFile(TWaveHeader& h, std::uint64_t fileSize, std::uint64_t dataOffset) {
    const std::uint64_t available = fileSize > dataOffset ? fileSize - dataOffset : 0;
    if (h.DataSize == 0 && available > 0) {
        h.DataSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(available, UINT32_MAX));
        h.RiffSize = RiffSizeFor(h.DataSize);
    }
    if (h.DataSize > available) {
        h.DataSize = static_cast<std::uint32_t>(available);
        h.RiffSize = RiffSizeFor(h.DataSize);
    }
}

// The tail shared by every KSDATAFORMAT_SUBTYPE_* GUID; the first two bytes
// hold the plain format tag.
constexpr unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr std::size_t kFmtBytesKept = 40; // long enough for the extensible layout

struct TChunkWalk {
    bool HasFmt = false;
    unsigned char Fmt[kFmtBytesKept] = {};
    std::uint32_t FmtBytes = 0;
    bool HasData = false;
    std::uint64_t DataOffset = 0;
    std::uint32_t DataSize = 0;
};

// Walks the chunks after "RIFF" size "WAVE". Sizes are untrusted: every one is
// checked against what remains of the file, in 64-bit arithmetic that cannot wrap.
TChunkWalk WalkChunks(TSourceReader& source, std::uint64_t fileSize) {
    TChunkWalk walk;
    std::uint64_t position = 12;
    while (position + 8 <= fileSize && !(walk.HasFmt && walk.HasData)) {
        unsigned char head[8];
        if (source.ReadAt(position, head, 8) != 8) break;
        const std::uint32_t chunkSize = GetLe32(head + 4);
        const std::uint64_t body = position + 8;
        const std::uint64_t remaining = fileSize - body;
        if (std::memcmp(head, "fmt ", 4) == 0 && !walk.HasFmt) {
            const std::size_t wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>({chunkSize, remaining, kFmtBytesKept}));
            walk.FmtBytes = static_cast<std::uint32_t>(source.ReadAt(body, walk.Fmt, wanted));
            // Shorter than the 16 bytes every PCM format holds: not usable.
            walk.HasFmt = walk.FmtBytes >= 16;
        } else if (std::memcmp(head, "data", 4) == 0 && !walk.HasData) {
            walk.HasData = true;
            walk.DataOffset = body;
            // A writer that streams leaves the size 0 (or all ones) when it
            // cannot go back: the data then runs to the end of the file.
            const bool open = chunkSize == 0 && walk.HasFmt;
            walk.DataSize =
                static_cast<std::uint32_t>(std::min<std::uint64_t>({open ? remaining : chunkSize, remaining, UINT32_MAX}));
        }
        if (chunkSize > remaining) break;               // runs past the end: nothing can follow it
        position = body + chunkSize + (chunkSize & 1u); // chunks are padded to even length
    }
    return walk;
}

// The tag of the sound format itself: an extensible header's sub-format
// stands for it (PCM is converted; float, A-law... are then named as such).
std::uint16_t PlainFormatTag(const TChunkWalk& walk) {
    const std::uint16_t tag = GetLe16(walk.Fmt);
    if (tag != kFormatTagExtensible) return tag;
    // Extensible layout: cbSize (>= 22) at 16, the sub-format GUID at 24.
    if (walk.FmtBytes >= 40 && GetLe16(walk.Fmt + 16) >= 22 &&
        std::memcmp(walk.Fmt + 26, kSubFormatTail, sizeof kSubFormatTail) == 0 && GetLe16(walk.Fmt + 24) != 0)
        return GetLe16(walk.Fmt + 24);
    return tag;
}

TWaveHeader CanonicalHeader(const TChunkWalk& walk) {
    unsigned char bytes[44] = {};
    std::memcpy(bytes, "RIFF", 4);
    std::memcpy(bytes + 8, "WAVEfmt ", 8);
    PutLe32(bytes + 16, 16);
    std::memcpy(bytes + 20, walk.Fmt, 16);
    PutLe16(bytes + 20, PlainFormatTag(walk));
    std::memcpy(bytes + 36, "data", 4);
    const std::uint32_t dataSize = walk.HasData ? walk.DataSize : 0;
    PutLe32(bytes + 40, dataSize);
    PutLe32(bytes + 4, RiffSizeFor(dataSize));
    return WaveHeaderFromBytes(bytes);
}

} // namespace

bool IsWaveHeader(const TWaveHeader& header) {
    return SameId(header.WaveId, "WAVE") && std::memcmp(header.FmtId, "fmt", 3) == 0;
}

TEntrySource GetEntrySource(const std::string& sourceName, const std::string& sourcePath) {
    TEntrySource source;
    source.SourceName = sourceName;
    source.SourceType = sourceName.size() > 3 ? sourceName.substr(sourceName.size() - 3) : sourceName;
    source.SourcePath = sourcePath;
    return source;
}

TSourceLayout ReadWaveHeader(TSourceReader& source, TWaveHeader& header) {
    const std::uint64_t fileSize = source.Size();
    unsigned char bytes[44] = {}; // what a short file lacks stays zero
    source.ReadAt(0, bytes, sizeof bytes);
    TWaveHeader h = WaveHeaderFromBytes(bytes);

    TSourceLayout layout;
    layout.FileSize = fileSize;
    layout.DataOffset = 44;
    if (IsCanonicalLayout(h)) {
        layout.IsRiffWave = true;
    } else if (SameId(h.RiffId, "RIFF") && SameId(h.WaveId, "WAVE")) {
        const TChunkWalk walk = WalkChunks(source, fileSize);
        if (walk.HasFmt) {
            h = CanonicalHeader(walk);
            layout.IsRiffWave = true;
            layout.DataOffset = walk.HasData ? walk.DataOffset : fileSize;
        }
    }
    // Only a header that will be taken as a wave header has its size trusted.
    if (IsWaveHeader(h)) CutDataSizeToFile(h, fileSize, layout.DataOffset);
    header = h;
    return layout;
}
