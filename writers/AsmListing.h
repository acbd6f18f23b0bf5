#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/OutputFile.h"

inline constexpr int BytesPerListingLine = 28;

// The assembler a listing or the bank's index is written for. Listings
// themselves are written for Db only so far.
enum class TListingSyntax { Db, Defb, Ca65, Gas, Sdas, Dcb };

inline constexpr TListingSyntax kListingSyntaxes[] = {TListingSyntax::Db,  TListingSyntax::Defb, TListingSyntax::Ca65,
                                                      TListingSyntax::Gas, TListingSyntax::Sdas, TListingSyntax::Dcb};

// "db", "defb", "ca65", "gas", "sdas", "dcb": the names the options take.
const char* ListingSyntaxName(TListingSyntax syntax);
std::optional<TListingSyntax> ListingSyntaxFromName(const std::string& name);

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
