#pragma once
#include <optional>
#include <string>
#include <string_view>

// The assembler a listing or an include is written for, by the name the user
// gives: db (nasm), defb (z80asm), ca65, gas, sdas (sdasz80), dcb (m68k MRI).
enum class TListingSyntax { Db, Defb, Ca65, Gas, Sdas, Dcb };

inline constexpr TListingSyntax kListingSyntaxes[] = {TListingSyntax::Db,  TListingSyntax::Defb, TListingSyntax::Ca65,
                                                      TListingSyntax::Gas, TListingSyntax::Sdas, TListingSyntax::Dcb};

std::string_view ListingSyntaxName(TListingSyntax syntax);
// Nothing for a name that is none of the six.
std::optional<TListingSyntax> ListingSyntaxFromName(std::string_view name);
