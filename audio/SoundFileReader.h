#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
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

struct sf_private_tag; // the sound-file library's handle (SNDFILE)

// A sound file read from its start to its end in blocks of interleaved float
// frames (full scale = 1.0), so that a caller holds only what it keeps.
class TSoundFileBlockReader {
public:
    // Opens the file (UTF-8 path); Failure() tells whether that worked.
    explicit TSoundFileBlockReader(const std::string& path);
    ~TSoundFileBlockReader();
    TSoundFileBlockReader(const TSoundFileBlockReader&) = delete;
    TSoundFileBlockReader& operator=(const TSoundFileBlockReader&) = delete;

    // CantOpen or Unsupported after opening, ReadFailed once a read stopped on
    // a decoder error.
    const std::optional<TSoundFileError>& Failure() const { return Error; }
    std::uint32_t SampleRate() const { return Rate; }
    std::uint16_t Channels() const { return ChannelCount; }
    // The header's frame count; an estimate for some formats, 0 when unknown.
    std::uint64_t FramesHint() const { return Hint; }
    // Reads up to frames frames (frames * Channels() floats) to the buffer at
    // into; fewer only at the end of the file or on a failure.
    std::size_t Read(float* into, std::size_t frames);

private:
    struct TCloser {
        void operator()(sf_private_tag* file) const;
    };
    std::string Path;
    std::unique_ptr<sf_private_tag, TCloser> File;
    std::optional<TSoundFileError> Error;
    std::uint32_t Rate = 0;
    std::uint16_t ChannelCount = 0;
    std::uint64_t Hint = 0;
};

// Frames per read of the sound-file readers: large enough for the decoder to
// run at full speed, small next to any sound worth preparing.
inline constexpr std::size_t kSoundFileBlockFrames = 65536;

// A work buffer's SampleCount is a signed 32-bit number: a source (or a
// prepared sound) with more samples could never be coded.
inline constexpr std::uint64_t kMaxSoundFileSamples = 0x7FFFFFFF;

// The message for a file that holds more samples than kMaxSoundFileSamples.
TSoundFileError TooManySamplesError(const std::string& path);
// The message for a file that holds no frame.
TSoundFileError NoSamplesError(const std::string& path);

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
