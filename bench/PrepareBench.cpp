// The cost of the preparation step against the "Normal Mode" encode of the
// sound it prepares: a sound file is read, mixed to mono, resampled to 16 kHz
// and normalised, then its high bytes are coded at depth 2. Prints the
// median of each stage over the repetitions and the peak resident memory.
//
//   zovirava-prepare-bench SOURCE [REPETITIONS]
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "audio/Prepare.h"
#include "audio/SoundFileReader.h"
#include "codec/Encoder.h"

namespace {

// CPU time of the process (user and system, page faults included): on a
// shared machine wall time mostly measures the neighbours.
struct TClock {
    using time_point = double;
    static double now() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
};

double Seconds(TClock::time_point from) { return TClock::now() - from; }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long PeakRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SOURCE [REPETITIONS]\n", argv[0]);
        return 2;
    }
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    TPrepareOptions options;
    options.Enabled = true;
    options.Mono = true;
    options.RateHz = 16000;
    options.NormalizeDbfs = kDefaultNormalizeDbfs;

    std::vector<double> readTimes, prepareTimes, encodeTimes;
    std::uint64_t sourceSamples = 0, preparedSamples = 0;
    std::uint32_t sourceRate = 0;
    std::uint16_t sourceChannels = 0;
    const long rssBefore = PeakRssKib();
    long rssAfterPrepare = 0;
    for (int r = 0; r < repetitions; ++r) {
        auto start = TClock::now();
        TSoundFileResult read = ReadSoundFile(argv[1], options.Mono);
        readTimes.push_back(Seconds(start));
        if (!read) {
            std::fprintf(stderr, "%s\n", read.Error->Message.c_str());
            return 1;
        }
        sourceSamples = read.Sound.Samples.size();
        sourceRate = read.Sound.SampleRate;
        sourceChannels = read.Sound.Channels;

        start = TClock::now();
        TPrepareResult prepared = PrepareSound(std::move(read.Sound), options, 8);
        prepareTimes.push_back(Seconds(start));
        if (!prepared) return 1;
        rssAfterPrepare = std::max(rssAfterPrepare, PeakRssKib());
        preparedSamples = prepared.Sound.Samples.size();

        std::vector<std::int8_t> high(prepared.Sound.Samples.size());
        for (std::size_t i = 0; i < high.size(); ++i)
            high[i] = static_cast<std::int8_t>(prepared.Sound.Samples[i] >> 8);
        std::vector<std::uint8_t> stream, preview;
        start = TClock::now();
        EncodeAdpcm8(kCodecTables8, high, 2, stream, preview, {});
        encodeTimes.push_back(Seconds(start));
    }
    const double read = Median(readTimes), prepare = Median(prepareTimes), encode = Median(encodeTimes);
    std::printf(
        "source (as read): %u Hz, %u channels, %llu frames (%.1f s), %.1f MiB as float\n", sourceRate,
        unsigned{sourceChannels}, static_cast<unsigned long long>(sourceSamples / std::max<int>(1, sourceChannels)),
        static_cast<double>(sourceSamples) / std::max<int>(1, sourceChannels) / std::max<std::uint32_t>(1, sourceRate),
        static_cast<double>(sourceSamples) * 4 / 1048576);
    std::printf("prepared: %llu samples at 16000 Hz mono\n", static_cast<unsigned long long>(preparedSamples));
    std::printf("CPU time, median of %d: read %.3f s, prepare %.3f s, read+prepare %.3f s, Normal Mode encode %.3f s\n",
                repetitions, read, prepare, read + prepare, encode);
    std::printf("preparation adds %.0f %% to the encode\n", 100 * (read + prepare) / encode);
    std::printf("peak resident memory: %.1f MiB before, %.1f MiB after preparing\n", rssBefore / 1024.0,
                rssAfterPrepare / 1024.0);
    return 0;
}
