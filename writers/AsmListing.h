#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "core/ConversionHost.h"
#include "core/ConversionSettings.h"

inline constexpr int BytesPerListingLine = 28;

// The listing text of a binary: label line, length comment, DB lines of 28
// byte items, CR LF line breaks and no final line break.
std::string FormatAsmListing(std::span<const std::uint8_t> binary, const std::string& listingName);

// Reads the finished binary back and writes its listing to
// DestinationFolder + ListingName while ListingEnabled. Failures are reported
// through the host; returns false on one. The caller's run goes on either way.
bool WriteAsmListing(const std::string& binaryPath, const TConversionSettings& settings,
                     TConversionHost& host);
