#include "writers/AsmListing.h"

namespace {

// How one assembler writes data bytes and comments.
struct TDialect {
    TListingSyntax Syntax;
    const char* Name;
    const char* Directive;   // after the leading space of a data line
    const char* ItemPrefix;  // before the two upper-case hex digits
    const char* ItemSuffix;  // after them
    const char* CommentOpen; // a comment line from column 1
    const char* CommentClose;
    const char* Break;
};

// Db's items begin with "0" and end in "H" (0x0A -> 00AH), so that every item
// begins with a digit.
constexpr TDialect kDialects[] = {
    {TListingSyntax::Db, "db", "DB", "0", "H", ";", "", "\r\n"},
    {TListingSyntax::Defb, "defb", "DEFB", "0", "H", ";", "", "\n"},
    {TListingSyntax::Ca65, "ca65", ".byte", "$", "", ";", "", "\n"},
    {TListingSyntax::Gas, "gas", ".byte", "0x", "", "/* ", " */", "\n"},
    {TListingSyntax::Sdas, "sdas", ".db", "0x", "", ";", "", "\n"},
    {TListingSyntax::Dcb, "dcb", "dc.b", "$", "", "*", "", "\n"},
};

const TDialect& DialectOf(TListingSyntax syntax) {
    for (const TDialect& dialect : kDialects)
        if (dialect.Syntax == syntax) return dialect;
    return kDialects[0];
}

void AppendByteItem(std::string& out, const TDialect& dialect, std::uint8_t byte) {
    static const char kHex[] = "0123456789ABCDEF";
    out += dialect.ItemPrefix;
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
    out += dialect.ItemSuffix;
}

void AppendComment(std::string& out, const TDialect& dialect, const std::string& text) {
    out += dialect.CommentOpen;
    out += text;
    out += dialect.CommentClose;
}

bool IsIdentifierByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

const char* ListingSyntaxName(TListingSyntax syntax) { return DialectOf(syntax).Name; }

std::optional<TListingSyntax> ListingSyntaxFromName(const std::string& name) {
    for (const TDialect& dialect : kDialects)
        if (name == dialect.Name) return dialect.Syntax;
    return std::nullopt;
}

std::string ListingLabel(const std::string& listingName, TListingSyntax syntax) {
    // Up to the first dot; a name without one gives an empty label.
    const std::size_t dot = listingName.find('.');
    const std::string label = dot == std::string::npos ? std::string() : listingName.substr(0, dot);
    if (syntax == TListingSyntax::Db) return label; // copied literally, never used as a format
    std::string identifier;
    for (const unsigned char c : label) {
        if ((c & 0xC0) == 0x80) continue; // the rest of a character already replaced
        identifier += IsIdentifierByte(c) ? static_cast<char>(c) : '_';
    }
    if (identifier.empty() || (identifier[0] >= '0' && identifier[0] <= '9')) identifier.insert(0, "_");
    return identifier;
}

std::string AsmListingHead(std::uint32_t length, const std::string& listingName, TListingSyntax syntax) {
    const TDialect& dialect = DialectOf(syntax);
    std::string out = ListingLabel(listingName, syntax);
    out += ':';
    out += dialect.Break;
    AppendComment(out, dialect, "Sound Data Length--->Low Byte to High Byte");
    out += dialect.Break;
    std::string items = std::string(dialect.Directive) + ' ';
    for (int i = 0; i < 4; ++i) {
        if (i) items += ',';
        AppendByteItem(items, dialect, static_cast<std::uint8_t>(length >> (8 * i)));
    }
    AppendComment(out, dialect, items);
    out += dialect.Break;
    AppendComment(out, dialect, "Data");
    return out;
}

std::string AsmListingTail(TListingSyntax syntax) {
    // Db's last line has no break; every other assembler wants one.
    return syntax == TListingSyntax::Db ? std::string() : DialectOf(syntax).Break;
}

std::string TAsmListingBody::Next(std::span<const std::uint8_t> bytes) {
    const TDialect& dialect = DialectOf(Syntax);
    std::string out;
    out.reserve(bytes.size() * 5 + bytes.size() / BytesPerListingLine * 8 + 8);
    for (const std::uint8_t byte : bytes) {
        if (Count++ % BytesPerListingLine == 0) {
            out += dialect.Break;
            out += ' ';
            out += dialect.Directive;
            out += ' ';
        } else {
            out += ',';
        }
        AppendByteItem(out, dialect, byte);
    }
    return out;
}

std::string FormatAsmListing(std::span<const std::uint8_t> binary, const std::string& listingName,
                             TListingSyntax syntax) {
    TAsmListingBody body(syntax);
    return AsmListingHead(static_cast<std::uint32_t>(binary.size()), listingName, syntax) + body.Next(binary) +
           AsmListingTail(syntax);
}
