#pragma once
#include <cstdint>
#include <string>

// The name of a wave format tag, for the reader's refusals and for `info`:
// one table for everyone. "unknown" for a tag it does not know.
const char* FormatTagName(std::uint16_t tag);
