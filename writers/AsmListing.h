#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "writers/ListingSyntax.h"

inline constexpr int BytesPerListingLine = 28;

// The label of a listing named so: up to the first dot (none without a dot).
// Except for Db, a valid identifier: letters, digits and '_', any other
// character becomes '_', a leading digit gets a '_' in front.
std::string ListingLabel(const std::string& listingName, TListingSyntax syntax);

// The listing text of a binary: label line, length comment, data lines of 28
// byte items; for Db CR LF line breaks and no final line break, for the others
// LF after every line.
std::string FormatAsmListing(std::span<const std::uint8_t> binary, const std::string& listingName,
                             TListingSyntax syntax = TListingSyntax::Db);

// The listing made piece by piece, for a binary never held whole: the head,
// whose length comment is as long whatever the length, then the body of each
// piece of the binary in turn, then the tail. They add up to FormatAsmListing.
std::string AsmListingHead(std::uint32_t length, const std::string& listingName,
                           TListingSyntax syntax = TListingSyntax::Db);
std::string AsmListingTail(TListingSyntax syntax);
class TAsmListingBody {
public:
    explicit TAsmListingBody(TListingSyntax syntax = TListingSyntax::Db) : Syntax(syntax) {}
    std::string Next(std::span<const std::uint8_t> bytes);

private:
    TListingSyntax Syntax;
    std::uint64_t Count = 0; // bytes listed so far
};
