#pragma once
#include <optional>
#include <string>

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
