#pragma once
// The coders a conversion feeds block by block. Each takes the work samples
// with Push, is closed with Finish, and hands out what it made since the last
// call: TakeBytes (the binary) and TakePlayed (what the chip plays, as the
// preview holds it: 8-bit values + 128, 9-bit values as they are).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "base/ScratchFile.h"
#include "codec/BestSearch.h"
#include "codec/Decoder.h"
#include "codec/Encoder.h"
#include "codec/Progress.h"
#include "codec/StreamEncoder.h"
#include "codec/StreamParts.h"
#include "writers/PcmFormat.h"

// Thrown out of a coder (or its progress callback) to abandon a file.
struct TConversionCancelled {};

// What the chip plays of a stream handed over in pieces, through the one
// decoder that `decode` uses too, as the preview holds it: one value for each
// sample coded (the end marker's nibbles are not part of the sound).
template <class R> class TChipPlayer {
public:
    explicit TChipPlayer(std::size_t samples) : Left(samples) {}
    void Add(std::span<const std::uint8_t> bytes) {
        std::size_t at = 0;
        if (!Started) {
            while (Lead.size() < R::LeadLength && at < bytes.size()) Lead.push_back(bytes[at++]);
            if (Lead.size() < R::LeadLength) return;
            Started = Decoder.Begin(Lead, Values);
        }
        Decoder.Add(bytes.subspan(at), Values);
    }
    std::vector<typename R::TPreview> Take() {
        std::vector<typename R::TPreview> played;
        const std::size_t count = std::min(Values.size(), Left);
        played.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            played.push_back(R::Preview(static_cast<typename R::TSample>(Values[i])));
        Left -= count;
        Values.clear();
        return played;
    }

private:
    TAdpcmBlockDecoder Decoder{R::Bits};
    std::size_t Left; // values still to hand out
    std::vector<std::uint8_t> Lead;
    bool Started = false;
    std::vector<std::int16_t> Values;
};

// "Fast Mode" and "Normal Mode": the look-ahead search, streamed.
template <class R> class TLookAheadCoder {
public:
    using TSample = typename R::TSample;
    TLookAheadCoder(int depth, std::size_t total, const TProgressFn& progress)
        : Encoder(R::Bits == 8 ? kCodecTables8 : kCodecTables9, depth, total, progress), Player(total) {}
    void Push(std::span<const TSample> samples) { Encoder.Push(samples); }
    void Finish() { Encoder.Finish(); }
    std::vector<std::uint8_t> TakeBytes() {
        std::vector<std::uint8_t> bytes = Encoder.TakeBytes();
        (void)Encoder.TakePreview(); // the decoder says what the chip plays
        Player.Add(bytes);
        return bytes;
    }
    std::vector<typename R::TPreview> TakePlayed() { return Player.Take(); }

private:
    TAdpcmEncoder<R> Encoder;
    TChipPlayer<R> Player;
};

// "Best Mode"'s pages beyond memory go to a scratch file; no room for them
// counts as running out of memory.
class TBestScratchStore : public TBestPageStore {
public:
    TBestScratchStore() {
        if (!File.Ok()) throw std::bad_alloc();
    }
    void Write(std::uint64_t at, const void* data, std::size_t bytes) override {
        if (!File.Write(at, data, bytes)) throw std::bad_alloc();
    }
    void Read(std::uint64_t at, void* data, std::size_t bytes) override {
        if (!File.Read(at, data, bytes)) throw std::bad_alloc();
    }

private:
    TScratchFile File;
};

// Pages of 65,536 samples, eight of them in memory, the rest on disk.
inline TBestPageShape BestPagesOnDisk() {
    TBestPageShape shape;
    shape.MakeStore = [] { return std::make_unique<TBestScratchStore>(); };
    return shape;
}

// "Best Mode": the optimum needs the whole file, so the samples are gathered
// and coded at the end. They are kept in pages, most of a long file's in a
// temporary file, and so are the codes; the stream is handed out a piece at a
// time, so memory stays the same at any length.
//
// The figure covers the reading of the source and the handing out of the
// stream too, each by about its share of the time (reading into pages runs at
// tens of millions of samples a second, the search at a few hundred thousand
// at best), so that neither holds the figure at 0 or 100 for seconds on a
// long source.
template <class R> class TBestCoder {
public:
    using TSample = typename R::TSample;
    // Percent of the figure for reading the source, and for the stream after the search.
    static constexpr int kReadShare = 1;
    static constexpr int kHandShare = 1;

    // threads: how many share the search's work (the same codes for any number).
    TBestCoder(std::size_t total, const TProgressFn& progress, const std::atomic<bool>* cancel,
               TBestPageShape shape = BestPagesOnDisk(), unsigned threads = 1)
        : Reporter(progress), Cancel(cancel), Threads(threads), Total(total), Samples(std::move(shape)), Player(total) {
    }
    void Push(std::span<const TSample> samples) {
        Samples.Append(samples);
        Reporter.SendPart(std::min(Samples.size(), Total) * kReadShare, Total * 100);
    }
    void Finish() {
        if (Samples.size() == 0) return;
        // The search's own 0..100 over what lies between reading and handing out.
        const TProgressFn search = [this](int percent) {
            Reporter.Send(kReadShare + percent * (100 - kReadShare - kHandShare) / 100);
        };
        bool done = false;
        if constexpr (R::Bits == 8)
            done = FindOptimalCodes8Paged(kCodecTables8, Samples, Codes, search, Cancel, Threads);
        else
            done = FindOptimalCodes9Paged(kCodecTables9, Samples, Codes, search, Cancel, Threads);
        if (!done) throw TConversionCancelled{};
        Coded = true;
    }
    // A sample pushed, for measuring what the chip plays.
    TSample WorkAt(std::size_t k) const { return Samples[k]; }
    // Nothing before Finish; after it the stream in pieces, then nothing.
    std::vector<std::uint8_t> TakeBytes() {
        if (!Coded || Closed) return {};
        if (Next == 0) (void)R::WriteLead(Samples[0], Bytes);
        // A page of codes a piece.
        const std::size_t end = std::min(Codes.size(), Next + Samples.PageShape().Elements);
        for (; Next < end; ++Next) {
            const std::uint8_t code = Codes[Next];
            Packer.Put(NibbleOf(code));
            Step = AdaptStepIndex(R::Bits == 8 ? kCodecTables8 : kCodecTables9, Step, code / 2);
        }
        if (Next == Codes.size()) {
            WalkEndMarker(R::Bits == 8 ? kCodecTables8 : kCodecTables9, Step, [&] { Packer.Put(kEndNibble); });
            Packer.Flush();
            Closed = true;
        }
        Reporter.Send(Closed ? 100 : static_cast<int>(100 - kHandShare + Next * kHandShare / Codes.size()));
        std::vector<std::uint8_t> bytes = std::exchange(Bytes, {});
        Player.Add(bytes);
        return bytes;
    }
    std::vector<typename R::TPreview> TakePlayed() { return Player.Take(); }

private:
    TProgressReporter Reporter;
    const std::atomic<bool>* Cancel;
    unsigned Threads;
    std::size_t Total;
    TBestPaged<TSample> Samples;
    TBestPaged<std::uint8_t> Codes;
    bool Coded = false;
    bool Closed = false;
    std::size_t Next = 0; // the next code to pack
    std::int8_t Step = 0;
    std::vector<std::uint8_t> Bytes;
    TNibblePacker Packer{Bytes};
    TChipPlayer<R> Player;
};

// The plain PCM files: 8-bit bytes between a start byte and an end mark, or a
// 16-bit wave keeping 9 bits of each sample. Progress after sample k of n:
// k * 100 / n at 8 bits, (k + 1) * 100 / n at 9 bits.
template <class R> class TPcmCoder {
public:
    using TSample = typename R::TSample;
    TPcmCoder(const TWaveHeader& nineBitHeader, std::size_t total, const TProgressFn& progress)
        : Total(total), Reporter(progress) {
        if constexpr (R::Bits == 8) {
            Bytes.push_back(kPcmStartByte);
        } else {
            Bytes.resize(44);
            WaveHeaderToBytes(nineBitHeader, Bytes.data());
        }
    }
    void Push(std::span<const TSample> samples) {
        for (const TSample sample : samples) {
            if constexpr (R::Bits == 8) {
                const std::uint8_t byte = Pcm8Byte(sample);
                Bytes.push_back(byte);
                Played.push_back(byte);
                Reporter.SendPart(Done, Total);
            } else {
                const std::int16_t value = Pcm9Sample(sample);
                const auto u = static_cast<std::uint16_t>(value);
                Bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
                Bytes.push_back(static_cast<std::uint8_t>(u >> 8));
                Played.push_back(value);
                Reporter.SendPart(Done + 1, Total);
            }
            ++Done;
        }
    }
    void Finish() {
        if constexpr (R::Bits == 8) Bytes.insert(Bytes.end(), std::begin(kPcmEndMark), std::end(kPcmEndMark));
    }
    std::vector<std::uint8_t> TakeBytes() { return std::exchange(Bytes, {}); }
    std::vector<typename R::TPreview> TakePlayed() { return std::exchange(Played, {}); }

private:
    std::size_t Total;
    std::size_t Done = 0;
    TProgressReporter Reporter;
    std::vector<std::uint8_t> Bytes;
    std::vector<typename R::TPreview> Played;
};
