#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// A file's size and a 64-bit FNV-1a hash of its bytes: changes are found,
// not attacks fended off.
struct TFileDigest {
    std::uint64_t Size = 0;
    std::uint64_t Hash = 0;
    bool operator==(const TFileDigest&) const = default;
};

class TDigestBuilder {
public:
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) Hash = (Hash ^ bytes[i]) * 0x100000001b3ull;
        Size += size;
    }
    TFileDigest Value() const { return {Size, Hash}; }

private:
    std::uint64_t Size = 0;
    std::uint64_t Hash = 0xcbf29ce484222325ull;
};

// Adds the file's bytes to the builder; false when it cannot be read to its end.
bool AddFileToDigest(const std::string& path, TDigestBuilder& digest);

// The file's digest; nothing when it cannot be read to its end.
std::optional<TFileDigest> DigestOfFile(const std::string& path);
