#pragma once
#include "core/options/ConversionSettings.h"

class QSettings;

// The conversion settings kept from one start to the next: format,
// resolution, mode, destination (and whether it follows the sources),
// listing, preview and C header choices, and the preparation. The output
// names are not kept: they belong to the playlist's entries.
void ReadStoredSettings(QSettings& store, TConversionSettings& settings);
void WriteStoredSettings(QSettings& store, const TConversionSettings& settings);
