/*
 * Takes one opened source through to a finished ADPCM binary, its listing and, if enabled, a wave
 * of what was encoded. The samples and the preview travel through the conversion context: loading
 * fills it, the encoder reads the samples from it and puts the preview back, and WritePreview
 * turns that into file bytes. The binary is committed before the listing is made, since the
 * listing is given only the binary's path. A failure up to that commit ends the run with a
 * message.
 */
#include "core/AdpcmStream.h"

#include <span>

#include "audio/SampleLoader.h"
#include "codec/Encoder.h"
#include "writers/AsmListing.h"

std::string NoSamplesMessage(const std::string& path) {
    return "The file \"" + path + "\" holds no samples.";
}

namespace {

// Little-endian bytes of the 9-bit preview samples, whatever the host's byte order.
std::vector<std::uint8_t> PreviewBytes16(const TConversionContext& context) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(context.Preview16.size() * 2);
    for (std::int16_t v : context.Preview16) {
        // Going through the unsigned type gives the two's complement bits to split: -2 becomes
        // 0xFFFE and goes out as FE FF.
        const auto u = static_cast<std::uint16_t>(v);
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return bytes;
}

void WritePreview(const TConversionContext& context, const TConversionSettings& settings,
                  TConversionHost& host, const TWaveHeader& header, int resolution) {
    const std::string path = settings.DestinationFolder + settings.PreviewName;
    TOutputFile preview;
    if (!preview.Create(path)) {
        host.ShowMessage(CantCreateMessage(path));
        return;
    }
    // The 8-bit preview already is its file's bytes.
    std::vector<std::uint8_t> bytes16;
    // At 8 bits this stays empty and the reference below goes straight to the context's vector, so
    // nothing is copied. The size counts bytes, not samples: 1000 nine-bit values make 2000.
    if (resolution != 8) bytes16 = PreviewBytes16(context);
    const std::vector<std::uint8_t>& samples = resolution == 8 ? context.Preview8 : bytes16;
    unsigned char headerBytes[44];
    // A raw source has no header to carry over; its preview gets a playable one.
    WaveHeaderToBytes(header.FormatTag == kFormatTagRaw
                          ? MakeCanonicalWaveHeader(1, kRawSourceSampleRate, resolution == 8 ? 8 : 16,
                                                    static_cast<std::uint32_t>(samples.size()))
                          : header,
                      headerBytes);
    preview.Write(headerBytes, sizeof headerBytes);
    preview.Write(samples.data(), samples.size());
    // Only reported: the binary was committed earlier and stays.
    if (!preview.Commit()) host.ShowMessage(WriteFailedMessage(path));
}

} // namespace

void EncodeAdpcmStream(TConversionContext& context, const TConversionSettings& settings,
                       TConversionHost& host, TSourceFile& source, TWaveHeader& header,
                       TOutputFile& stream, int resolution, int depth) {
    const std::string sourcePath = source.Path;
    const bool loaded = LoadSamples(context, source, header, resolution, host);
    // Closed whether or not loading worked, so the source is not held open during the search.
    source.File.reset();
    if (!loaded) {
        stream.Discard(); // the loader has said why
        return;
    }
    if (context.SampleCount <= 0) {
        // The stream would have to begin with a first sample that does not exist.
        stream.Discard();
        host.ShowMessage(NoSamplesMessage(sourcePath));
        return;
    }

    // Known to be positive here, so the cast cannot turn a negative count into a huge one.
    const auto count = static_cast<std::size_t>(context.SampleCount);
    const TProgressFn progress = [&host](int percent) { host.SetProgress(percent); };
    std::vector<std::uint8_t> bytes;
    // Every resolution but 8 goes the 9-bit way, as in WritePreview, so the preview vector filled
    // here is the one read there.
    if (resolution == 8)
        EncodeAdpcm8(context.Tables, std::span<const std::int8_t>(context.Samples8.data(), count), depth,
                     bytes, context.Preview8, progress);
    else
        EncodeAdpcm9(context.Tables, std::span<const std::int16_t>(context.Samples16.data(), count), depth,
                     bytes, context.Preview16, progress);

    const std::string binaryPath = stream.FinalPath();
    stream.Write(bytes.data(), bytes.size());
    if (!stream.Commit()) {
        host.ShowMessage(WriteFailedMessage(binaryPath));
        return;
    }
    WriteAsmListing(binaryPath, settings, host);
    if (settings.PreviewEnabled) WritePreview(context, settings, host, header, resolution);
}
