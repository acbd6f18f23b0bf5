#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "base/OutputFile.h"

inline constexpr int BytesPerListingLine = 28;

// The listing text of a binary: label line, length comment, DB lines of 28
// byte items, CR LF line breaks and no final line break.
std::string FormatAsmListing(std::span<const std::uint8_t> binary, const std::string& listingName);

// Writes the listing of the binary's bytes into an open output; false when a
// write failed.
bool WriteAsmListing(std::span<const std::uint8_t> binary, const std::string& listingName, TOutputFile& listing);
