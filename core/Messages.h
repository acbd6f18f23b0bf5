#pragma once
#include <string>

#include "core/ConversionJob.h"

// The texts a run shows; the window and the command line share them.
std::string CantFindMessage(const std::string& path);
std::string NoSamplesMessage(const std::string& path);
std::string OutOfMemoryMessage(const std::string& path);
inline constexpr const char* kEmptyPlaylistMessage = "Please Drag a sound file to the \"File List\".";

TFailure MakeFailure(TFailureKind kind, const std::string& path, std::uint16_t formatTag = 0);
