#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr int BytesPerListingLine = 28;

// The assembler a listing is written for. Db is the tool's own listing (the
// label copied as it is, CR LF); the others make the label a valid identifier
// and end their lines in LF.
enum class TListingSyntax { Db, Defb, Ca65, Gas, Sdas, Dcb };

inline constexpr TListingSyntax kListingSyntaxes[] = {TListingSyntax::Db,   TListingSyntax::Defb,
                                                      TListingSyntax::Ca65, TListingSyntax::Gas,
                                                      TListingSyntax::Sdas, TListingSyntax::Dcb};

// "db", "defb", "ca65", "gas", "sdas", "dcb": the names the options take.
const char* ListingSyntaxName(TListingSyntax syntax);
std::optional<TListingSyntax> ListingSyntaxFromName(const std::string& name);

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
