#pragma once
#include "audio/WaveHeader.h"
#include "core/ConversionContext.h"
#include "core/ConversionHost.h"
#include "core/ConversionSettings.h"
#include "writers/OutputFile.h"

// One entry of an ADPCM run: loads the samples, closes the source, encodes,
// writes the stream, has the listing written and, when enabled, writes the
// decoded preview. The stream output is created but empty on entry. A source
// that yields no samples leaves no stream behind.
void EncodeAdpcmStream(TConversionContext& context, const TConversionSettings& settings,
                       TConversionHost& host, TSourceFile& source, TWaveHeader& header,
                       TOutputFile& stream, int resolution, int depth);

// The message for a source that holds no samples to code.
std::string NoSamplesMessage(const std::string& path);
