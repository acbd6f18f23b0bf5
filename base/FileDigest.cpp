/*
 * Feeds a file to a digest builder in 64 KiB blocks, so memory stays constant whatever its length.
 */
#include "base/FileDigest.h"

#include <cstdio>
#include <vector>

#include "base/Paths.h"

// After a read error the builder keeps the blocks already added.
bool AddFileToDigest(const std::string& path, TDigestBuilder& digest) {
    std::FILE* file = OpenFileUtf8(path, "rb");
    if (!file) return false;
    std::vector<unsigned char> block(1 << 16);
    for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), file)) > 0;) digest.Add(block.data(), got);
    // fread gives 0 at the end and on an error alike; ferror, asked before fclose, tells them
    // apart.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

std::optional<TFileDigest> DigestOfFile(const std::string& path) {
    TDigestBuilder digest;
    if (!AddFileToDigest(path, digest)) return std::nullopt;
    return digest.Value();
}
