#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Saving changes over a set file a person wrote: its comments, its order and
// the keys it leaves out stay; only the values that changed are written, the
// sounds taken out are removed and the new ones added.
//
// original is the file's text as read; wanted is the complete text the
// window would write (every default spelled out); origins gives, for each
// sound of wanted in order, the index of the original's sound it is, or -1
// for a new one. Nothing when the patched text would not read back as the
// same set as wanted: the caller then writes wanted whole.
std::optional<std::string> PatchSetText(std::string_view original, std::string_view wanted, const std::string& setPath,
                                        const std::vector<int>& origins);
