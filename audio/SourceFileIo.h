#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>

// Byte positions in a source can lie beyond 2 GiB; these use 64-bit offsets on
// every platform.

// The size of an open regular file; nothing for a folder or when it cannot be
// asked.
std::optional<std::uint64_t> RegularFileSize(std::FILE* file);

bool SeekSource(std::FILE* file, std::uint64_t offset);
