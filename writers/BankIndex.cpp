/*
 * Lays sounds out in one bank image, builds the image's bytes and writes its index as a C header
 * or as assembler equates. The entries from LayoutBank carry the layout to the other functions,
 * which read positions from them and never work them out again. The geometry must be the same for
 * the image and its index: a Size of 0 leaves the bank fields out and makes the total length the
 * bank's size.
 */
#include "writers/BankIndex.h"

#include <algorithm>

#include "writers/CArray.h"

// Stops at the shorter of the two lists. Bank and Offset keep their default of 0, since only Start
// and Length are worked out here.
std::vector<TBankEntry> LayoutBank(const std::vector<std::string>& names, const std::vector<std::uint64_t>& lengths,
                                   std::uint64_t align) {
    // An alignment of 0 would divide by zero below; it is taken as 1, which means no gaps.
    if (align == 0) align = 1;
    std::vector<TBankEntry> entries;
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < names.size() && i < lengths.size(); ++i) {
        // Rounds up to the next multiple of align: with align 256 and a first sound of 300 bytes,
        // the second starts at (300 + 255) / 256 * 256 = 512.
        const std::uint64_t start = (at + align - 1) / align * align;
        entries.push_back({names[i], start, lengths[i]});
        at = start + lengths[i];
    }
    return entries;
}

// Relies on the entries being in ascending order, so that the last one ends furthest; an empty
// bank is 0 bytes long.
std::uint64_t BankTotal(const std::vector<TBankEntry>& entries) {
    return entries.empty() ? 0 : entries.back().Start + entries.back().Length;
}

std::vector<std::uint8_t> ComposeBank(const std::vector<TBankEntry>& entries,
                                      const std::vector<std::vector<std::uint8_t>>& binaries,
                                      const TBankGeometry& geometry) {
    // Without fixed-size banks the product is 0 and the total decides. Two banks of 16384 bytes
    // give 32768, even if the last sound ends earlier. The zero fill here is what pads the gaps
    // and the tail.
    std::vector<std::uint8_t> bank(std::max<std::uint64_t>(BankTotal(entries), geometry.Size * geometry.Count), 0x00);
    for (std::size_t i = 0; i < entries.size() && i < binaries.size(); ++i) {
        // A binary longer than its entry is cut so that it can't run into the next sound; a
        // shorter one leaves zeros behind it.
        const std::size_t length = std::min<std::size_t>(entries[i].Length, binaries[i].size());
        std::copy_n(binaries[i].begin(), length, bank.begin() + static_cast<std::ptrdiff_t>(entries[i].Start));
    }
    return bank;
}

std::string BankSymbol(const std::string& bankPath) {
    std::string symbol = CIdentifierFromName(bankPath);
    // Folds ASCII letters by hand, so the result does not depend on the locale.
    for (char& c : symbol)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return symbol;
}

// Bank and Offset are printed as the entries hold them, not derived from Start. A sound named kick
// at 512 gives "#define kick_START 512u". FormatBankInclude lists the same values in the same
// order, so a change to one belongs in the other too.
std::string FormatBankHeader(const std::vector<TBankEntry>& entries, const std::string& bankPath,
                             const TBankGeometry& geometry) {
    const std::string bank = BankSymbol(bankPath);
    std::string text = geometry.Size ? "/* Sound bank index: start and length of each sound in bytes, its bank and "
                                       "offset within it. */\n"
                                     : "/* Sound bank index: start and length of each sound in bytes. */\n";
    text += "#ifndef " + bank + "_H\n#define " + bank + "_H\n\n";
    for (const TBankEntry& entry : entries) {
        text += "#define " + entry.Name + "_START " + std::to_string(entry.Start) + "u\n";
        text += "#define " + entry.Name + "_LEN " + std::to_string(entry.Length) + "u\n";
        if (!geometry.Size) continue;
        text += "#define " + entry.Name + "_BANK " + std::to_string(entry.Bank) + "u\n";
        text += "#define " + entry.Name + "_OFFSET " + std::to_string(entry.Offset) + "u\n";
    }
    // The meaning of this constant follows the geometry: one bank's size with fixed-size banks,
    // otherwise the whole image's length.
    text += "#define " + bank + "_SIZE " + std::to_string(geometry.Size ? geometry.Size : BankTotal(entries)) + "u\n";
    if (geometry.Size) text += "#define " + bank + "_COUNT " + std::to_string(geometry.Count) + "u\n";
    text += "\n#endif\n";
    return text;
}

namespace {

// For kick_START at 512, Ca65 gets "kick_START = 512" and Gas ".equ kick_START, 512". The switch
// has no default, so compilers that check enum switches can point out a syntax added without a
// case.
std::string Equate(TListingSyntax syntax, const std::string& name, std::uint64_t value) {
    const std::string number = std::to_string(value);
    switch (syntax) {
    case TListingSyntax::Db:
    case TListingSyntax::Dcb:
        return name + " EQU " + number + "\n";
    case TListingSyntax::Defb:
        return name + ": EQU " + number + "\n";
    case TListingSyntax::Ca65:
    case TListingSyntax::Sdas:
        return name + " = " + number + "\n";
    case TListingSyntax::Gas:
        return ".equ " + name + ", " + number + "\n";
    }
    return {};
}

std::string Comment(TListingSyntax syntax, const std::string& text) {
    switch (syntax) {
    case TListingSyntax::Gas:
        return "/* " + text + " */\n"; // every gas target takes C comments
    case TListingSyntax::Dcb:
        return "* " + text + "\n";
    // Db, Defb, Ca65 and Sdas share the semicolon; a new syntax would land here too unless it gets
    // its own case.
    default:
        return "; " + text + "\n";
    }
}

} // namespace

std::string FormatBankInclude(const std::vector<TBankEntry>& entries, const std::string& bankPath,
                              TListingSyntax syntax, const TBankGeometry& geometry) {
    std::string text = Comment(syntax, geometry.Size ? "Sound bank index: start and length of each sound in bytes, "
                                                       "its bank and offset within it"
                                                     : "Sound bank index: start and length of each sound in bytes");
    for (const TBankEntry& entry : entries) {
        text += Equate(syntax, entry.Name + "_START", entry.Start);
        text += Equate(syntax, entry.Name + "_LEN", entry.Length);
        if (!geometry.Size) continue;
        text += Equate(syntax, entry.Name + "_BANK", entry.Bank);
        text += Equate(syntax, entry.Name + "_OFFSET", entry.Offset);
    }
    const std::string bank = BankSymbol(bankPath);
    text += Equate(syntax, bank + "_SIZE", geometry.Size ? geometry.Size : BankTotal(entries));
    if (geometry.Size) text += Equate(syntax, bank + "_COUNT", geometry.Count);
    return text;
}
