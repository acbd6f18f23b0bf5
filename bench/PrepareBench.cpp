// The cost of the preparation step against the "Normal Mode" encode of the
// sound it prepares: a sound file is read, mixed to mono, resampled (to
// 16 kHz unless told otherwise), normalised and written as a 16-bit wave, then
// its high bytes are coded at depth 2. Times, as medians over the repetitions: decoding the file alone
// (what no preparation can save), the preparation read block by block
// (PrepareSoundFile, the product's only preparation), the tests' oracle that
// holds the whole source (tests/support/WholePrepare: ReadSoundFile,
// PrepareSound and PreparedWaveBytes; not in the product),
// and the encode of the streamed result (its wave read whole only then). The
// peak resident memory is taken after each way; they run from the smallest expected peak to the largest, so
// each peak is the way's own. Buffers are mapped afresh for every repetition.
//
//   zovirava-prepare-bench SOURCE [REPETITIONS] [RATE]   (RATE 0 keeps the source's; 16000 by default)
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "audio/Prepare.h"
#include "audio/SoundFileReader.h"
#include "codec/Encoder.h"
#include "core/messages/Messages.h"
#include "support/WholeEncoder.h"
#include "support/WholePrepare.h"

namespace {

// CPU time of the process (user and system, page faults included): on a
// shared machine wall time mostly measures the neighbours.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double PeakRssMib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Decodes the whole file and keeps nothing: the floor of any preparation.
bool DecodeOnly(const char* path, std::uint64_t& frames, std::uint32_t& rate, std::uint16_t& channels) {
    TSoundFileBlockReader reader(path);
    if (reader.Failure()) return false;
    std::vector<float> block(kSoundFileBlockFrames * reader.Channels());
    frames = 0;
    for (std::size_t got; (got = reader.Read(block.data(), kSoundFileBlockFrames)) > 0;) frames += got;
    rate = reader.SampleRate();
    channels = reader.Channels();
    return !reader.Failure();
}

// FNV-1a, to compare the two ways' waves without holding both.
std::uint64_t Hash(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const std::uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
    return h;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SOURCE [REPETITIONS] [RATE]\n", argv[0]);
        return 2;
    }
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // Every large buffer mapped afresh and returned when freed, as in a
    // conversion that prepares one file: otherwise the allocator keeps what an
    // earlier repetition freed, and later ones skip the first touches of fresh
    // memory that cost most here.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    TPrepareOptions options;
    options.Enabled = true;
    options.Mono = true;
    options.RateHz = argc > 3 ? static_cast<std::uint32_t>(std::atol(argv[3])) : 16000;
    options.NormalizeDbfs = kDefaultNormalizeDbfs;

    std::uint64_t sourceFrames = 0;
    std::uint32_t sourceRate = 0;
    std::uint16_t sourceChannels = 0;
    std::vector<double> decodeTimes, streamedTimes, readTimes, prepareTimes, waveTimes, encodeTimes;
    const double rssStart = PeakRssMib();
    for (int r = 0; r < repetitions; ++r) {
        const double start = CpuSeconds();
        if (!DecodeOnly(argv[1], sourceFrames, sourceRate, sourceChannels)) {
            std::fprintf(stderr, "can't decode %s\n", argv[1]);
            return 1;
        }
        decodeTimes.push_back(CpuSeconds() - start);
    }
    const double rssDecode = PeakRssMib();

    TPreparedWave prepared;
    for (int r = 0; r < repetitions; ++r) {
        prepared = TPreparedWave(); // freed, not only cleared
        const double start = CpuSeconds();
        prepared = PrepareSoundFile(argv[1], options, 8);
        streamedTimes.push_back(CpuSeconds() - start);
        if (!prepared) {
            std::fprintf(stderr, "%s\n", PrepareFailureMessage(*prepared.Error, argv[1]).c_str());
            return 1;
        }
    }
    const double rssStreamed = PeakRssMib();
    // Read whole only now, for the encode and the comparison.
    std::vector<std::uint8_t> wave = PreparedBytes(prepared);
    prepared = TPreparedWave();

    // The loader's narrowing for resolution 8: the high byte of each sample.
    std::vector<std::int8_t> high((wave.size() - 44) / 2);
    for (std::size_t i = 0; i < high.size(); ++i) high[i] = static_cast<std::int8_t>(wave[44 + 2 * i + 1]);
    for (int r = 0; r < repetitions; ++r) {
        std::vector<std::uint8_t> stream, preview;
        const double start = CpuSeconds();
        EncodeAdpcm8(kCodecTables8, high, 2, stream, preview, {});
        encodeTimes.push_back(CpuSeconds() - start);
    }
    const std::size_t preparedSamples = high.size();
    const std::uint64_t streamedHash = Hash(wave);
    high = std::vector<std::int8_t>();
    wave = std::vector<std::uint8_t>();

    bool sameWave = true;
    for (int r = 0; r < repetitions; ++r) {
        double start = CpuSeconds();
        TSoundFileResult read = ReadSoundFile(argv[1], options.Mono);
        readTimes.push_back(CpuSeconds() - start);
        if (!read) {
            std::fprintf(stderr, "%s\n", SoundFileErrorMessage(*read.Error).c_str());
            return 1;
        }
        start = CpuSeconds();
        TPrepareResult prepared = PrepareSound(std::move(read.Sound), options, 8);
        prepareTimes.push_back(CpuSeconds() - start);
        if (!prepared) return 1;
        start = CpuSeconds();
        const std::vector<std::uint8_t> bytes = PreparedWaveBytes(prepared.Sound);
        waveTimes.push_back(CpuSeconds() - start);
        sameWave = sameWave && Hash(bytes) == streamedHash;
    }
    const double rssWhole = PeakRssMib();

    const double decode = Median(decodeTimes), streamed = Median(streamedTimes), read = Median(readTimes),
                 prepare = Median(prepareTimes), wavePart = Median(waveTimes), encode = Median(encodeTimes);
    const double whole = read + prepare + wavePart;
    std::printf("source: %u Hz, %u channels, %llu frames (%.1f s)\n", sourceRate, unsigned{sourceChannels},
                static_cast<unsigned long long>(sourceFrames),
                static_cast<double>(sourceFrames) / std::max<std::uint32_t>(1, sourceRate));
    std::printf("prepared: %zu samples at %u Hz mono; streamed and whole waves %s\n", preparedSamples,
                options.RateHz ? options.RateHz : sourceRate, sameWave ? "equal" : "DIFFER");
    std::printf("CPU time, median of %d:\n", repetitions);
    std::printf("  decode only                    %.3f s (%.0f %% of the encode)\n", decode, 100 * decode / encode);
    std::printf("  streamed (PrepareSoundFile)    %.3f s (%.0f %% of the encode)\n", streamed, 100 * streamed / encode);
    std::printf("  whole: read %.3f + prepare %.3f + wave %.3f = %.3f s (%.0f %% of the encode)\n", read, prepare,
                wavePart, whole, 100 * whole / encode);
    std::printf("  Normal Mode encode             %.3f s\n", encode);
    std::printf("peak resident memory: %.1f MiB at the start, %.1f MiB after decoding, %.1f MiB after the streamed "
                "preparation, %.1f MiB after the whole one\n",
                rssStart, rssDecode, rssStreamed, rssWhole);
    return 0;
}
