#pragma once
#include <string>

#include "core/conversion/ConversionJob.h"
#include "core/options/ConversionSettings.h"

// The one place output names are made. Turns the settings and a source into
// the job that converts it: coding, names, and the list of outputs it writes
// (kind and path). Pure: reads no file and changes nothing.
//
// Names: the source's name without its last four characters ("a.b.wav" gives
// "a.b"; with the preparation on, up to its last dot), "_", the resolution,
// the mode letter (F, N, B) or P for PCM, and the output's type: adp or pcm,
// asm, h, and for the preview the source's own three letters (wav when
// prepared). Folder: the source's while FollowSourceFolder, else the chosen
// one with its separator.
TConversionJob PlanJob(const TConversionSettings& settings, const std::string& sourcePath,
                       const std::string& sourceName);

// As above, named after the path's last part (the command line, sound sets).
TConversionJob PlanJob(const TConversionSettings& settings, const std::string& sourcePath);
