#pragma once
#include <string>

#include "core/ConversionJob.h"

// The texts a run shows; the window and the command line share them.
std::string CantFindMessage(const std::string& path);
std::string NoSamplesMessage(const std::string& path);
std::string OutOfMemoryMessage(const std::string& path);
inline constexpr const char* kEmptyPlaylistMessage = "Please Drag a sound file to the \"File List\".";

// An output that would be another output or the source: "its listing and
// its binary would both be ...".
std::string NameClashMessage(const std::string& source, const std::string& what, const std::string& other,
                             const std::string& path);
// A listing label that would hold a control character.
std::string LabelControlMessage(const std::string& source, const std::string& label);
// A source the preparation cannot read or prepare, with the reason.
std::string CantPrepareMessage(const std::string& source, const std::string& problem);
// A pipe or device given without a folder for its outputs.
std::string NotAFolderSourceMessage(const std::string& source);
// A folder given where a sound file belongs.
std::string FolderSourceMessage(const std::string& source);
// An output of one source that would replace a source of the same run.
std::string ReplacesSourceMessage(const std::string& source, TOutputKind kind, const std::string& output,
                                  const std::string& victim);
// A C header that would define a name another source's C header defines.
std::string CNameClashMessage(const std::string& source, const std::string& header, const std::string& name,
                              const std::string& otherHeader, const std::string& otherSource);
// Two sources of one run writing outputs of the same names.
std::string SharedOutputsWarning(const std::string& earlierSource, const std::string& laterSource,
                                 const std::string& output);

// A name or path as one line of text: control characters are shown escaped
// (\n, \t, \r, \xNN), so that a diagnostic never spans two lines.
std::string EscapeControls(const std::string& text);

// "listing", "preview", "C header", "binary".
std::string OutputKindName(TOutputKind kind);

// The line for outputs that failed beside a binary that was kept:
// "SRC: listing and preview not written".
std::string NotWrittenLine(const std::string& sourcePath, const std::vector<TOutputKind>& kinds);

// The way out for a source only the preparation reads, in the window and on
// the command line.
inline constexpr const char* kPreparationHint =
    "Tick \"Preparation\" in the window or give --prepare on the command line to convert it.";
// The refusal of coded sound read without preparation; format as the
// sound-file library names it.
std::string NeedsPreparationMessage(const std::string& path, const std::string& format);

TFailure MakeFailure(TFailureKind kind, const std::string& path, std::uint16_t formatTag = 0);
