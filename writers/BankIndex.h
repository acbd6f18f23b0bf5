#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "writers/AsmListing.h"

// One sound's place in a bank: where its binary starts and how long it is.
struct TBankEntry {
    std::string Name;        // a C identifier
    std::uint64_t Start = 0; // in the whole image
    std::uint64_t Length = 0;
    std::size_t Bank = 0;     // with fixed-size banks: which one
    std::uint64_t Offset = 0; // and where within it
};

// Fixed-size banks: the image is Count banks of Size bytes each. Size 0: no
// such banks, the image ends with its last sound.
struct TBankGeometry {
    std::uint64_t Size = 0;
    std::size_t Count = 0;
};

// Places binaries of these lengths one after another, in order, each at the
// next multiple of align (1 or more). The bank ends with the last binary: no
// padding follows it.
std::vector<TBankEntry> LayoutBank(const std::vector<std::string>& names, const std::vector<std::uint64_t>& lengths,
                                   std::uint64_t align);
std::uint64_t BankTotal(const std::vector<TBankEntry>& entries);

// The bank's bytes: each binary at its start, gaps filled with 0x00; with
// fixed-size banks, every bank padded to its size.
std::vector<std::uint8_t> ComposeBank(const std::vector<TBankEntry>& entries,
                                      const std::vector<std::vector<std::uint8_t>>& binaries,
                                      const TBankGeometry& geometry = {});

// The name the bank's own symbols are built on: the C identifier of the bank
// file's name, upper case (bank.bin gives BANK, hence BANK_H and BANK_SIZE).
std::string BankSymbol(const std::string& bankPath);

// The C index: include guard, NAME_START and NAME_LEN of every sound and
// BANK_SIZE, as unsigned decimal constants; LF line ends. With fixed-size
// banks each sound's NAME_BANK and NAME_OFFSET follow, BANK_SIZE is a bank's
// size and BANK_COUNT their number.
std::string FormatBankHeader(const std::vector<TBankEntry>& entries, const std::string& bankPath,
                             const TBankGeometry& geometry = {});

// The assembler index: the same values as equates in the syntax's own form
// (nasm and MRI: NAME EQU n; z80asm: NAME: EQU n; ca65 and sdas: NAME = n;
// gas: .equ NAME, n); LF line ends.
std::string FormatBankInclude(const std::vector<TBankEntry>& entries, const std::string& bankPath,
                              TListingSyntax syntax, const TBankGeometry& geometry = {});
