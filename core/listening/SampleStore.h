#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/listening/WaveSummary.h"

// The interleaved samples of one lane of the listening panel, appended in
// order by one thread while others read any of those already there. A long
// entry's lanes go to scratch files, so that no lane is held whole in memory.
class TSampleStore {
public:
    virtual ~TSampleStore() = default;
    virtual void Append(std::span<const std::int32_t> samples) = 0;
    // Samples [first, first + into.size()); those not held (yet) read as 0.
    virtual void Read(std::size_t first, std::span<std::int32_t> into) const = 0;
    virtual bool OnDisk() const = 0;
    std::size_t Count() const { return Held.load(std::memory_order_acquire); }

protected:
    std::atomic<std::size_t> Held{0};
};

std::shared_ptr<TSampleStore> MakeMemorySampleStore(std::vector<std::int32_t> samples = {});
// Values of the given resolution (8: -128..127, else 16-bit), one or two
// bytes each on disk; in memory when no scratch file can be made.
std::shared_ptr<TSampleStore> MakeScratchSampleStore(int resolution);

// Exact min/max of frames [first, last) read from a store (or of result -
// source from two), for the close-up views: frames are read a window at a
// time and the window is kept for the next call, which a view makes for the
// next columns to the right.
TRawScan StoreRawScan(std::shared_ptr<const TSampleStore> store, int channels);
TRawScan StoreDifferenceScan(std::shared_ptr<const TSampleStore> source, std::shared_ptr<const TSampleStore> result,
                             int channels);
