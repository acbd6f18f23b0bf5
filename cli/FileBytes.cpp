/*
 * Reads a whole file into memory in 64 KB pieces, without asking for its size first.
 */
#include "cli/FileBytes.h"

#include "audio/WaveHeader.h"
#include "base/Paths.h"

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
    TFilePtr file(OpenFileUtf8(path, "rb"));
    if (!file) return false;
    bytes.clear();
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A short read means the end or an error, and ferror tells which; after an error bytes
        // holds what was read so far.
        if (got < sizeof chunk) return std::ferror(file.get()) == 0;
    }
}
