/*
 * Keeps a lane's interleaved samples either in a vector or in a scratch file, and scans them for
 * exact minima and maxima. Both stores take appended samples under a mutex and then publish the
 * new count through Held, which Count reads without the lock. The scans read through windows that
 * stay loaded between calls, so neighbouring ranges rarely touch the store. A read past the held
 * samples yields zeros, so a range is best clipped to the lane's length before it is scanned.
 */
#include "core/listening/SampleStore.h"

#include <algorithm>
#include <mutex>

#include "base/ScratchFile.h"

namespace {

class TMemoryStore : public TSampleStore {
public:
    explicit TMemoryStore(std::vector<std::int32_t> samples) : Samples(std::move(samples)) { Held = Samples.size(); }
    void Append(std::span<const std::int32_t> samples) override {
        const std::lock_guard lock(Guard);
        Samples.insert(Samples.end(), samples.begin(), samples.end());
        Held.store(Samples.size(), std::memory_order_release);
    }
    void Read(std::size_t first, std::span<std::int32_t> into) const override {
        const std::lock_guard lock(Guard);
        // Clamping the start to the size keeps the subtraction on the next line from wrapping when
        // first lies past the end; n is then 0 and the whole span is zeroed.
        const std::size_t from = std::min(first, Samples.size());
        const std::size_t n = std::min(into.size(), Samples.size() - from);
        std::copy_n(Samples.begin() + static_cast<std::ptrdiff_t>(from), n, into.begin());
        std::fill(into.begin() + static_cast<std::ptrdiff_t>(n), into.end(), 0);
    }
    bool OnDisk() const override { return false; }

private:
    mutable std::mutex Guard;
    std::vector<std::int32_t> Samples;
};

class TScratchStore : public TSampleStore {
public:
    // Resolution 8 takes one byte per sample, any other value two.
    explicit TScratchStore(int resolution) : Width(resolution == 8 ? 1 : 2) {}
    bool Ok() const { return File.Ok(); }
    void Append(std::span<const std::int32_t> samples) override {
        const std::lock_guard lock(Guard);
        Bytes.resize(samples.size() * Width);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // The cast keeps the low 16 bits in two's complement: -2 becomes 0xFFFE, stored as FE
            // FF, low byte first. Read joins the bytes and casts to a signed type, giving -2
            // again. With one byte, FE alone gives -2.
            const auto v = static_cast<std::uint16_t>(samples[i]);
            Bytes[i * Width] = static_cast<std::uint8_t>(v & 0xFF);
            if (Width == 2) Bytes[i * Width + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        // A disk that is full reads back as silence; the lane is still drawn from its summary.
        (void)File.Write(std::uint64_t{Held.load()} * Width, Bytes.data(), Bytes.size());
        // Raised only after the write, so a reader that sees the new count finds the samples'
        // place in the file already handled.
        Held.store(Held.load() + samples.size(), std::memory_order_release);
    }
    void Read(std::size_t first, std::span<std::int32_t> into) const override {
        const std::lock_guard lock(Guard);
        const std::size_t held = Held.load();
        // Tested before subtracting, as held - first is unsigned and would wrap for a start past
        // the end.
        const std::size_t n = first < held ? std::min(into.size(), held - first) : 0;
        ReadBytes.resize(n * Width);
        if (n > 0 && !File.Read(std::uint64_t{first} * Width, ReadBytes.data(), ReadBytes.size()))
            std::fill(ReadBytes.begin(), ReadBytes.end(), 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (Width == 1)
                into[i] = static_cast<std::int8_t>(ReadBytes[i]);
            else
                into[i] = static_cast<std::int16_t>(ReadBytes[2 * i] | (ReadBytes[2 * i + 1] << 8));
        }
        std::fill(into.begin() + static_cast<std::ptrdiff_t>(n), into.end(), 0);
    }
    bool OnDisk() const override { return true; }

private:
    std::size_t Width;
    mutable std::mutex Guard; // one file position for writer and readers
    mutable TScratchFile File;
    std::vector<std::uint8_t> Bytes;
    mutable std::vector<std::uint8_t> ReadBytes;
};

// Frames of a store through a window kept between calls.
class TFrameWindow {
public:
    static constexpr std::size_t kWindowFrames = 1 << 15;
    TFrameWindow(std::shared_ptr<const TSampleStore> store, std::size_t channels)
        : Store(std::move(store)), Channels(channels) {}
    // Interleaved samples of frames [first, last), valid until the next call.
    const std::int32_t* Frames(std::size_t first, std::size_t last) {
        // A miss loads from the requested frame onwards, at least 32768 frames. Asking for
        // [100000, 100010) loads up to 132768, so following calls to the right are served from
        // memory, while a step to the left of 100000 loads again. Loaded starts at 0, so the first
        // non-empty request always loads.
        if (first < First || last > First + Loaded) {
            First = first;
            Loaded = std::max(last - first, kWindowFrames);
            Samples.resize(Loaded * Channels);
            Store->Read(first * Channels, Samples);
        }
        return Samples.data() + (first - First) * Channels;
    }

private:
    std::shared_ptr<const TSampleStore> Store;
    std::size_t Channels;
    std::size_t First = 0;
    std::size_t Loaded = 0;
    std::vector<std::int32_t> Samples;
};

// A count of 0 returns the empty range, Min > Max.
TMinMax MinMaxOf(const std::int32_t* data, std::size_t count) {
    TMinMax r;
    for (std::size_t i = 0; i < count; ++i) {
        r.Min = std::min(r.Min, data[i]);
        r.Max = std::max(r.Max, data[i]);
    }
    return r;
}

} // namespace

std::shared_ptr<TSampleStore> MakeMemorySampleStore(std::vector<std::int32_t> samples) {
    return std::make_shared<TMemoryStore>(std::move(samples));
}

// Callers get a usable store either way; OnDisk tells which kind it became.
std::shared_ptr<TSampleStore> MakeScratchSampleStore(int resolution) {
    auto scratch = std::make_shared<TScratchStore>(resolution);
    if (scratch->Ok()) return scratch;
    return MakeMemorySampleStore();
}

TRawScan StoreRawScan(std::shared_ptr<const TSampleStore> store, int channels) {
    const auto ch = static_cast<std::size_t>(std::max(channels, 1));
    // Shared by all copies of the returned function, which therefore must not run on two threads
    // at once.
    auto window = std::make_shared<TFrameWindow>(std::move(store), ch);
    return [window, ch](std::size_t first, std::size_t last) {
        // Without this, last - first would wrap for a reversed range.
        if (first >= last) return TMinMax{};
        return MinMaxOf(window->Frames(first, last), (last - first) * ch);
    };
}

TRawScan StoreDifferenceScan(std::shared_ptr<const TSampleStore> source, std::shared_ptr<const TSampleStore> result,
                             int channels) {
    const auto ch = static_cast<std::size_t>(std::max(channels, 1));
    // Each store needs its own window: the pointer s must stay valid while the result's frames are
    // loaded.
    auto sourceWindow = std::make_shared<TFrameWindow>(std::move(source), ch);
    auto resultWindow = std::make_shared<TFrameWindow>(std::move(result), ch);
    return [sourceWindow, resultWindow, ch](std::size_t first, std::size_t last) {
        TMinMax r;
        if (first >= last) return r;
        const std::int32_t* s = sourceWindow->Frames(first, last);
        const std::int32_t* p = resultWindow->Frames(first, last);
        for (std::size_t i = 0; i < (last - first) * ch; ++i) {
            r.Min = std::min(r.Min, p[i] - s[i]);
            r.Max = std::max(r.Max, p[i] - s[i]);
        }
        return r;
    };
}
