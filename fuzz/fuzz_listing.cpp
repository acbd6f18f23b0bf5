// Arbitrary binaries and listing names: every byte listed once, in order, and
// the name copied literally up to its first dot; in every other dialect the
// label a valid identifier and every line ended in LF.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "writers/AsmListing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A first byte of 35 gives a name of 3 bytes, and the binary starts at byte 4.
    const std::size_t nameLength = size ? data[0] % 32 : 0;
    // Also keeps the subtraction for the binary's length from wrapping.
    if (size < 1 + nameLength) return 0;
    const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    const std::span<const std::uint8_t> binary(data + 1 + nameLength, size - 1 - nameLength);
    const std::string text = FormatAsmListing(binary, name);

    const std::size_t dot = name.find('.');
    // A name without a dot is expected to give an empty label here.
    std::string head = (dot == std::string::npos ? std::string() : name.substr(0, dot)) +
                       ":\r\n;Sound Data Length--->Low Byte to High Byte\r\n;DB ";
    // The length is written as four bytes, lowest first: 300 bytes give 02CH,001H,000H,000H.
    for (int i = 0; i < 4; ++i) {
        char item[8];
        std::snprintf(item, sizeof item, "%s0%02XH", i ? "," : "",
                      static_cast<unsigned>((binary.size() >> (8 * i)) & 0xFF));
        head += item;
    }
    head += "\r\n;Data";
    if (text.compare(0, head.size(), head) != 0) std::abort();
    std::size_t pos = head.size();
    for (std::size_t i = 0; i < binary.size(); ++i) {
        pos += (i % BytesPerListingLine == 0) ? 6 : 1; // "\r\n DB " or ","
        // Each item is four characters, a 0, two hex digits and H, and must fit before it is read.
        if (pos + 4 > text.size()) std::abort();
        // Skips the leading 0. Text that is not hex makes stoul throw, which also ends the run as
        // a failure.
        if (std::stoul(text.substr(pos + 1, 2), nullptr, 16) != binary[i]) std::abort();
        pos += 4;
    }
    // Nothing may follow the last item, not even a line end.
    if (pos != text.size()) std::abort();

    for (const TListingSyntax syntax : kListingSyntaxes) {
        if (syntax == TListingSyntax::Db) continue;
        const std::string dialect = FormatAsmListing(binary, name, syntax);
        // The label is everything before the first colon that ends a line; it must not be empty or
        // start with a digit.
        const std::size_t colon = dialect.find(":\n");
        if (colon == 0 || colon == std::string::npos || (dialect[0] >= '0' && dialect[0] <= '9')) std::abort();
        for (std::size_t i = 0; i < colon; ++i) {
            const char c = dialect[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
                std::abort();
        }
        if (dialect.find('\r') != std::string::npos || dialect.back() != '\n') std::abort();
    }
    return 0;
}
