#pragma once
#include <cstdint>
#include <vector>

// Small deterministic test signals: a sine with some noise on it.
std::vector<std::int16_t> TestSignal16(std::size_t count, unsigned seed);
std::vector<std::uint8_t> TestSignal8(std::size_t count, unsigned seed);
