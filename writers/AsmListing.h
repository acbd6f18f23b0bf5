#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "base/OutputFile.h"

inline constexpr int BytesPerListingLine = 28;

// The listing text of a binary: label line, length comment, DB lines of 28
// byte items, CR LF line breaks and no final line break.
std::string FormatAsmListing(std::span<const std::uint8_t> binary, const std::string& listingName);

// The listing made piece by piece, for a binary never held whole: the head,
// whose length comment is as long whatever the length, then the body of each
// piece of the binary in turn. Head and bodies add up to FormatAsmListing.
std::string AsmListingHead(std::uint32_t length, const std::string& listingName);
class TAsmListingBody {
public:
    std::string Next(std::span<const std::uint8_t> bytes);

private:
    std::uint64_t Count = 0; // bytes listed so far
};

// Writes the listing of the binary's bytes into an open output; false when a
// write failed.
bool WriteAsmListing(std::span<const std::uint8_t> binary, const std::string& listingName, TOutputFile& listing);
