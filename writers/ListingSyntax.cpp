/*
 * Maps listing syntaxes to their option names and back; the reverse search compares against the
 * forward switch, so each name is spelt in one place.
 */
#include "writers/ListingSyntax.h"

std::string_view ListingSyntaxName(TListingSyntax syntax) {
    switch (syntax) {
    case TListingSyntax::Db:
        return "db";
    case TListingSyntax::Defb:
        return "defb";
    case TListingSyntax::Ca65:
        return "ca65";
    case TListingSyntax::Gas:
        return "gas";
    case TListingSyntax::Sdas:
        return "sdas";
    case TListingSyntax::Dcb:
        return "dcb";
    }
    return "db";
}

std::optional<TListingSyntax> ListingSyntaxFromName(std::string_view name) {
    // The match is exact, so "DB" finds nothing.
    for (const TListingSyntax syntax : kListingSyntaxes)
        if (ListingSyntaxName(syntax) == name) return syntax;
    return std::nullopt;
}
