#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The whole file; false when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes);
