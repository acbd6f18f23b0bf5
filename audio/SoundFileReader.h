#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/SourceReader.h"

// Sound files of any format the sound-file library reads (WAV of any width,
// float and extensible, AIFF, FLAC, Ogg Vorbis and Opus, MP3), for the
// preparation step only. Nothing here prints: failures come back as values
// that core/Messages words.

enum class TSoundFileErrorKind {
    CantOpen,    // missing, unreadable or of a format the library does not know
    ReadFailed,  // the decoder stopped with an error before it gave any frame
    NoSamples,   // readable, but holds no frame
    Unsupported, // more channels or samples than a work buffer can hold
};

// What a failure's message says of its cause.
enum class TSoundFileReason {
    CantOpenFile,   // missing, unreadable, or a folder
    NotBuilt,       // a build without the sound-file library
    Library,        // the library's own reason, in LibraryText
    HeaderRate,     // a wave header's Rate of 0 or beyond kLargestSoundFileRate
    Layout,         // Channels channels at Rate Hz: none, too many, or no rate
    TooManySamples, // beyond kMaxSoundFileSamples
    NoSamples,
};

struct TSoundFileError {
    TSoundFileErrorKind Kind;
    TSoundFileReason Reason;
    std::string Path;
    std::string LibraryText = {}; // with Library: one line, no final full stop
    std::int64_t Channels = 0;    // with Layout
    std::int64_t Rate = 0;        // with Layout and HeaderRate
};

// How much of a damaged file was lost: where the decoder stopped against the
// header's count.
struct TSoundFileLoss {
    std::uint64_t Done = 0; // frames decoded
    std::uint64_t Hint = 0; // the header's count, an estimate unless HintExact
    bool HintExact = false;
    std::uint32_t Rate = 0;
    std::optional<std::string> StopReason; // the decoder's error after the frames, one line (may be empty)
};

// What reading a file gave besides its frames; core/Messages words it, one
// line each that names the file.
struct TSoundFileWarnings {
    std::string Path;
    std::optional<TSoundFileLoss> Loss;
    std::string DecoderFirstLine; // what the decoders printed: the first line,
    std::size_t DecoderLines = 0; // and how many lines in all
};

struct sf_private_tag; // the sound-file library's handle (SNDFILE)

// A sound file read from its start to its end in blocks of interleaved float
// frames (full scale = 1.0), so that a caller holds only what it keeps.
//
// A damaged file gives what decodes: once the decoder stops on an error after
// some frames, reading ends there and Warnings() says how much was lost;
// only a file that gives nothing fails. What the decoders print on stderr is
// captured and comes back with it.
class TSoundFileBlockReader {
public:
    // Opens the file (UTF-8 path); Failure() tells whether that worked.
    explicit TSoundFileBlockReader(const std::string& path);
    // Reads the bytes of source (a file, a pipe's bytes, memory), which must
    // outlive the reader; path names it in messages.
    TSoundFileBlockReader(TSourceReader& source, const std::string& path);
    ~TSoundFileBlockReader();
    TSoundFileBlockReader(const TSoundFileBlockReader&) = delete;
    TSoundFileBlockReader& operator=(const TSoundFileBlockReader&) = delete;

    // CantOpen or Unsupported after opening; ReadFailed or NoSamples once the
    // end came before any frame (a decoder error after frames is a loss, not
    // a failure).
    const std::optional<TSoundFileError>& Failure() const { return Error; }
    std::uint32_t SampleRate() const { return Rate; }
    std::uint16_t Channels() const { return ChannelCount; }
    // The header's frame count; an estimate for some formats, 0 when unknown.
    std::uint64_t FramesHint() const { return Hint; }
    // Frames per read that keep a block's samples near kSoundFileBlockSamples.
    std::size_t BlockFrames() const;
    // Reads up to frames frames (frames * Channels() floats) to the buffer at
    // into; fewer only at the end of the file or where the decoder stopped.
    std::size_t Read(float* into, std::size_t frames);
    std::uint64_t FramesRead() const { return Done; }
    // After the end: what was lost, and the decoder's chatter.
    TSoundFileWarnings Warnings() const;

private:
    struct TCloser {
        void operator()(sf_private_tag* file) const;
    };
    struct TVirtualFile; // where the library's reads stand
    void Open(TSourceReader& source);
    void AddChatter(const std::string& text);

    std::string Path;
    std::unique_ptr<TSourceReader> Owned; // the file, when opened by path
    std::unique_ptr<TVirtualFile> Virtual;
    std::unique_ptr<sf_private_tag, TCloser> File;
    std::optional<TSoundFileError> Error;
    std::uint32_t Rate = 0;
    std::uint16_t ChannelCount = 0;
    std::uint64_t Hint = 0;
    bool HintExact = false; // the count is in the header, not estimated
    bool Chatty = false;    // the decoder prints on stderr while it decodes
    std::uint64_t Done = 0;
    std::optional<std::string> StopReason; // the decoder's error after frames
    std::string Chatter;
};

// Frames per read of the sound-file readers: large enough for the decoder to
// run at full speed, small next to any sound worth preparing. Files of many
// channels read fewer frames, so that a block holds at most
// kSoundFileBlockSamples samples whatever the channel count.
inline constexpr std::size_t kSoundFileBlockFrames = 65536;
inline constexpr std::size_t kSoundFileBlockSamples = 2 * kSoundFileBlockFrames;
std::size_t SoundFileBlockFrames(std::uint16_t channels);

// A work buffer's SampleCount is a signed 32-bit number: a source (or a
// prepared sound) with more samples could never be coded.
inline constexpr std::uint64_t kMaxSoundFileSamples = 0x7FFFFFFF;

// The failure of a file that holds more samples than kMaxSoundFileSamples.
TSoundFileError TooManySamplesError(const std::string& path);
// The failure of a file that holds no frame.
TSoundFileError NoSamplesError(const std::string& path);

// The name of the sound format the library finds in source ("FLAC (Free
// Lossless Audio Codec)"), or nothing when it finds none: the test for a file
// the wave reader would take as raw bytes but which holds coded sound.
std::optional<std::string> SoundFormatName(TSourceReader& source);

struct TSoundFileDescription {
    std::vector<std::string> Lines; // Format, Encoding, Sample rate, Channels, Frames, Duration
    std::string Format;             // the format's short name ("FLAC")
    std::uint32_t SampleRate = 0;
    std::uint16_t Channels = 0;
    std::uint64_t Frames = 0; // 0: unknown
    std::optional<TSoundFileError> Error;
    explicit operator bool() const { return !Error; }
};

// What the file is, as text lines, read from its header only.
TSoundFileDescription DescribeSoundFile(const std::string& path);
TSoundFileDescription DescribeSoundFile(TSourceReader& source, const std::string& path);
