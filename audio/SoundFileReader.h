#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Sound files of any format the sound-file library reads (WAV of any width,
// float and extensible, AIFF, FLAC, Ogg Vorbis and Opus, MP3), for the
// preparation step only. Nothing here prints: failures come back as values
// with a one-line message that names the file.

struct TSoundFile {
    std::vector<float> Samples; // interleaved frames, full scale = 1.0
    std::uint32_t SampleRate = 0;
    std::uint16_t Channels = 0;
    std::uint64_t Frames() const { return Channels ? Samples.size() / Channels : 0; }
};

enum class TSoundFileErrorKind {
    CantOpen,    // missing, unreadable or of a format the library does not know
    ReadFailed,  // the decoder stopped with an error part way
    NoSamples,   // readable, but holds no frame
    Unsupported, // more channels or samples than a work buffer can hold
};

struct TSoundFileError {
    TSoundFileErrorKind Kind;
    std::string Message; // e.g. Can't read "PATH": <the library's reason>.
};

struct TSoundFileResult {
    TSoundFile Sound; // meaningful only without Error
    std::optional<TSoundFileError> Error;
    explicit operator bool() const { return !Error; }
};

// Reads the whole file (UTF-8 path) into memory. With mixToMono the frames are
// mixed down to their mean while they are read, so that only the mono sound is
// ever held (what the preparation's mix-down would give, at half the memory
// for stereo).
TSoundFileResult ReadSoundFile(const std::string& path, bool mixToMono = false);

struct TSoundFileDescription {
    std::vector<std::string> Lines; // Format, Encoding, Sample rate, Channels, Frames, Duration
    std::optional<TSoundFileError> Error;
    explicit operator bool() const { return !Error; }
};

// What the file is, as text lines, read from its header only.
TSoundFileDescription DescribeSoundFile(const std::string& path);
