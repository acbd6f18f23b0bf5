#include "writers/AsmListing.h"

namespace {

// A byte item: "0", two upper-case hex digits, "H" (0x0A -> 00AH), so that
// every item begins with a digit.
void AppendByteItem(std::string& out, std::uint8_t byte) {
    static const char kHex[] = "0123456789ABCDEF";
    out += '0';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
    out += 'H';
}

} // namespace

namespace {
constexpr char kBreak[] = "\r\n";
constexpr const char* kSyntaxNames[] = {"db", "defb", "ca65", "gas", "sdas", "dcb"};
} // namespace

const char* ListingSyntaxName(TListingSyntax syntax) { return kSyntaxNames[static_cast<int>(syntax)]; }

std::optional<TListingSyntax> ListingSyntaxFromName(const std::string& name) {
    for (const TListingSyntax syntax : kListingSyntaxes)
        if (name == ListingSyntaxName(syntax)) return syntax;
    return std::nullopt;
}

std::string AsmListingHead(std::uint32_t length, const std::string& listingName) {
    // Up to the first dot; a name without one gives an empty label.
    const std::size_t dot = listingName.find('.');
    const std::string label = dot == std::string::npos ? std::string() : listingName.substr(0, dot);
    std::string out;
    out += label; // copied literally, never used as a format
    out += ':';
    out += kBreak;
    out += ";Sound Data Length--->Low Byte to High Byte";
    out += kBreak;
    out += ";DB ";
    for (int i = 0; i < 4; ++i) {
        if (i) out += ',';
        AppendByteItem(out, static_cast<std::uint8_t>(length >> (8 * i)));
    }
    out += kBreak;
    out += ";Data";
    return out;
}

std::string TAsmListingBody::Next(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 5 + bytes.size() / BytesPerListingLine * 6 + 8);
    for (const std::uint8_t byte : bytes) {
        if (Count++ % BytesPerListingLine == 0) {
            out += kBreak;
            out += " DB ";
        } else {
            out += ',';
        }
        AppendByteItem(out, byte);
    }
    return out;
}

std::string FormatAsmListing(std::span<const std::uint8_t> binary, const std::string& listingName) {
    TAsmListingBody body;
    return AsmListingHead(static_cast<std::uint32_t>(binary.size()), listingName) + body.Next(binary);
}

bool WriteAsmListing(std::span<const std::uint8_t> binary, const std::string& listingName, TOutputFile& listing) {
    const std::string text = FormatAsmListing(binary, listingName);
    return listing.Write(text.data(), text.size());
}
