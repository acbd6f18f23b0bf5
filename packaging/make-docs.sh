#!/usr/bin/env bash
# Makes the manual pages zovirava-cli.1 and zovirava.1 and the bash completion
# from the command line's own --help, so that they list exactly the options
# the program takes (the build runs this after building zovirava-cli).
#   make-docs.sh ZOVIRAVA_CLI VERSION OUT_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cli="$1"
version="$2"
out="$3"
mkdir -p "$out"
export LC_ALL=C.UTF-8 COLUMNS=80

top="$("$cli" --help)"
description="$(echo "$top" | head -1)"
# The commands, in the order the help lists them.
mapfile -t commands < <(echo "$top" | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } on && /^$/ { on = 0 }')
[ ${#commands[@]} -gt 0 ] || {
  echo "make-docs: no commands in $cli --help" >&2
  exit 1
}
esc() { sed -e 's/\\/\\e/g' -e 's/-/\\-/g'; }

{
  echo ".TH ZOVIRAVA\\-CLI 1 \"\" \"zovirava $version\" \"User Commands\""
  echo ".SH NAME"
  echo "zovirava\\-cli \\- convert PCM sound into ADPCM streams and assembler listings"
  echo ".SH SYNOPSIS"
  for command in "${commands[@]}"; do
    usage="$("$cli" "$command" --help | sed -n 's/^Usage: //p' | head -1)"
    echo ".B $(echo "${usage%% *}" | esc)"
    echo "$(echo "${usage#* }" | esc)"
    echo ".br"
  done
  echo ".SH DESCRIPTION"
  echo "$description" | esc
  echo ".PP"
  echo "Every command prints its own options with \\fB\\-\\-help\\fR; they are listed below."
  echo ".SH OPTIONS"
  { echo; echo "$top" | sed -n '/^Options:/,/^$/p'; } | awk -v title="" -f "$here/help-to-man.awk" | sed 1d
  echo ".SH COMMANDS"
  for command in "${commands[@]}"; do
    "$cli" "$command" --help | awk -v title="$command" -f "$here/help-to-man.awk"
  done
  echo ".SH EXIT STATUS"
  echo "0 when every file was converted, 1 when a file failed, 2 for a mistake on the command line, 130 when stopped by an interrupt."
  echo ".SH SEE ALSO"
  echo ".BR zovirava (1)"
} >"$out/zovirava-cli.1"

# The window takes the same settings as convert, on its pages.
{
  echo ".TH ZOVIRAVA 1 \"\" \"zovirava $version\" \"User Commands\""
  echo ".SH NAME"
  echo "zovirava \\- convert PCM sound into ADPCM streams and assembler listings, in a window"
  echo ".SH SYNOPSIS"
  echo ".B zovirava"
  echo "[\\fIFILE\\fR...] [\\fISET\\fB.toml\\fR]"
  echo ".SH DESCRIPTION"
  echo "The window of the tool: a playlist of sources, converted with the settings on its pages, and a listening panel that plays a source beside its decoded stream. Sound files named on the command line are added to the playlist; a sound set file (ending in \\fB.toml\\fR) is opened."
  echo ".PP"
  echo "Its settings are those of \\fBzovirava\\-cli convert\\fR, which does the same conversion from the command line and writes the same bytes:"
  "$cli" convert --help | awk -v title="" -f "$here/help-to-man.awk" | sed 1d
  echo ".SH FILES"
  echo "The settings are kept in \\fI~/.config/Zovirava/ADPCM Tool.conf\\fR."
  echo ".SH SEE ALSO"
  echo ".BR zovirava\\-cli (1)"
} >"$out/zovirava.1"

# Bash completion: the commands, each one's options, and the choices of the
# options that list them ({a,b,c} in the help).
{
  echo "# bash completion for zovirava-cli, made from its --help"
  echo "_zovirava_cli() {"
  echo "  local cur=\"\${COMP_WORDS[COMP_CWORD]}\" prev=\"\${COMP_WORDS[COMP_CWORD-1]}\" command=\"\" i"
  echo "  for ((i = 1; i < COMP_CWORD; i++)); do"
  echo "    case \"\${COMP_WORDS[i]}\" in"
  echo "      $(IFS='|'; echo "${commands[*]}")) command=\"\${COMP_WORDS[i]}\"; break ;;"
  echo "    esac"
  echo "  done"
  echo "  case \"\$command\" in"
  echo "    \"\")"
  echo "      COMPREPLY=(\$(compgen -W \"${commands[*]} --help --version\" -- \"\$cur\"))"
  echo "      return ;;"
  for command in "${commands[@]}"; do
    help="$("$cli" "$command" --help)"
    options="$(echo "$help" | { grep -oE '^  -[^ ]*( |$)' || true; } | tr ',' '\n' | tr -d ' ' | tr '\n' ' ')"
    echo "    $command)"
    echo "      case \"\$prev\" in"
    { echo "$help" | grep -E '^  -[^ ]* [A-Z]+:\{[^}]*\}' || true; } | while read -r form rest; do
      choices="$(echo "$rest" | sed -E 's/^[A-Z]+:\{([^}]*)\}.*/\1/' | tr ',' ' ')"
      echo "        $(echo "$form" | tr ',' '|'))"
      echo "          COMPREPLY=(\$(compgen -W \"$choices\" -- \"\$cur\"))"
      echo "          return ;;"
    done
    echo "      esac"
    echo "      if [[ \"\$cur\" == -* ]]; then"
    echo "        COMPREPLY=(\$(compgen -W \"${options% }\" -- \"\$cur\"))"
    echo "      else"
    echo "        COMPREPLY=(\$(compgen -f -- \"\$cur\"))"
    echo "      fi ;;"
  done
  echo "  esac"
  echo "}"
  echo "complete -o filenames -F _zovirava_cli zovirava-cli"
} >"$out/zovirava-cli"
