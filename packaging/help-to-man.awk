# Turns one command's --help text (CLI11's layout: a description, a usage
# line, headed sections of options, free text after them) into man page text.
#   awk -v title=TEXT -f help-to-man.awk HELP
# title, when set, opens a subsection (.SS) for the command.
function esc(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  if (s ~ /^[.']/) s = "\\&" s
  return s
}
function trim(s) {
  sub(/^ +/, "", s)
  sub(/ +$/, "", s)
  return s
}
{ line[NR] = $0 }
END {
  if (title != "") print ".SS " esc(title)
  print esc(line[1])
  i = 2
  while (i <= NR && line[i] == "") i++
  if (line[i] ~ /^Usage: /) {
    usage = substr(line[i], 8)
    print ".PP"
    print "Usage: \\fB" esc(usage) "\\fR"
    i++
  }
  verbatim = 0
  for (; i <= NR; i++) {
    l = line[i]
    # A heading followed at once by indented lines heads a list of options.
    if (l ~ /^[^ ].*:$/ && i < NR && line[i + 1] ~ /^  [^ ]/) {
      if (verbatim) { print ".fi"; verbatim = 0 }
      print ".PP"
      print "\\fB" esc(substr(l, 1, length(l) - 1)) "\\fR"
      for (i++; i <= NR && line[i] != ""; i++) {
        form = trim(substr(line[i], 3, 28))
        desc = trim(substr(line[i], 31))
        if (length(line[i]) > 30 && substr(line[i], 30, 1) != " ") {
          # A long option form runs into the description's column.
          form = trim(line[i])
          desc = ""
        }
        if (desc == "" && i < NR && line[i + 1] ~ /^                              [^ ]/) desc = trim(line[++i])
        print ".TP"
        print "\\fB" esc(form) "\\fR"
        print esc(desc)
      }
      continue
    }
    if (l == "") {
      if (verbatim) { print ".fi"; verbatim = 0 }
      print ".PP"
      continue
    }
    if (l ~ /^ /) {
      if (!verbatim) { print ".nf"; verbatim = 1 }
      print esc(l)
      continue
    }
    if (verbatim) { print ".fi"; verbatim = 0 }
    print esc(l)
  }
  if (verbatim) print ".fi"
}
