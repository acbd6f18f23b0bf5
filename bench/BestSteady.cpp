// "Best Mode" steady at any length, load and core count (bench/README.md,
// "Steady at any length, load and core count"):
//
//   zovirava-best-bench --steady [--lengths=4,30,180] [--levels=0.7] [--kinds=noise,square,sweep,speech]
//       [--bits=8,9] [--load=K] [--repeat=R] [--no-plain] [--threads=N]
//
// For each sound: the plain search's CPU time (one thread); "Best Mode" on one
// thread (CPU time) and on all the processors the process may use (N, wall
// time), as the conversion runs them (samples and codes in pages); with
// --load=K the same two again beside K busy processes on the same processors;
// with --repeat=R the one-thread run R times (median and spread). Each run's
// codes must be the first run's (the program exits with 1 otherwise).
// Sounds at 22,050 Hz: white noise, a 330 Hz square wave, a 40 Hz to 10 kHz
// sweep at the given levels (of full scale), and speech (the recording of
// ZOVIRAVA_BENCH_RECORDING, repeated to the length; speech-like noise when
// there is none). A kind wav:PATH is a 16-bit mono wave file as it is.
#include "BestSteady.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BestSignals.h"
#include "base/Processors.h"
#include "codec/BestSearchDetail.h"
#include "codec/Encoder.h"
#include "core/BlockCoders.h"
#include "support/CodecReference.h"

namespace {

constexpr int kRate = 22050;

double CpuSeconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The process's peak resident size since the last reset, in MB.
double PeakMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    file >> one;
    return one;
}

std::vector<std::int16_t> Make(const std::string& kind, double level, double seconds) {
    const auto count = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::int16_t> out(count);
    const double amplitude = level * 32767;
    const auto put = [&](std::size_t k, double x) {
        out[k] = static_cast<std::int16_t>(std::lround(std::clamp(amplitude * x, -32768.0, 32767.0)));
    };
    if (kind == "noise") {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> dist(-1, 1);
        for (std::size_t k = 0; k < count; ++k) put(k, dist(random));
    } else if (kind == "square") {
        for (std::size_t k = 0; k < count; ++k) put(k, std::fmod(330.0 * k / kRate, 1.0) < 0.5 ? 1 : -1);
    } else if (kind == "sweep") {
        // 40 Hz to 10 kHz, linear in frequency, over the whole length.
        double phase = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const double f = 40 + (10000 - 40) * static_cast<double>(k) / static_cast<double>(count);
            phase += 2 * std::numbers::pi * f / kRate;
            put(k, std::sin(phase));
        }
    } else if (kind.rfind("wav:", 0) == 0) {
        // A 16-bit mono wave as sox writes it (a 44-byte head), as it is.
        std::ifstream in(kind.substr(4), std::ios::binary);
        in.seekg(44);
        out.clear();
        unsigned char pair[2];
        while (in.read(reinterpret_cast<char*>(pair), 2))
            out.push_back(static_cast<std::int16_t>(pair[0] | pair[1] << 8));
    } else {
        std::vector<std::int16_t> speech = ReadRecording();
        if (speech.empty()) speech = Bursts(count, 2);
        for (std::size_t k = 0; k < count; ++k) out[k] = speech[k % speech.size()];
    }
    return out;
}

// The plain search driven as the encoder drives it; CPU seconds of this thread.
double PlainSeconds(const std::vector<std::int16_t>& s16, const std::vector<std::int8_t>& s8, int bits) {
    const double start = CpuSeconds(RUSAGE_THREAD);
    std::uint64_t sum = 0;
    if (bits == 8) {
        std::int8_t value = s8[0], step = 0;
        for (std::size_t k = 1; k < s8.size(); ++k) {
            const int code =
                ReferenceFindBestCode8(kCodecTables8, s8, value, step, 2, static_cast<std::int32_t>(k)).Code;
            value = Reconstruct8(kCodecTables8, value, step, code);
            step = AdaptStepIndex(kCodecTables8, step, code / 2);
            sum += static_cast<std::uint64_t>(code);
        }
    } else {
        auto value = static_cast<std::int16_t>(FirstSample9(s16[0]) * 256);
        std::int8_t step = 0;
        for (std::size_t k = 1; k < s16.size(); ++k) {
            const int code =
                ReferenceFindBestCode9(kCodecTables9, s16, value, step, 2, static_cast<std::int32_t>(k)).Code;
            value = static_cast<std::int16_t>(Reconstruct9(kCodecTables9, value, step, code));
            step = AdaptStepIndex(kCodecTables9, step, code / 2);
            sum += static_cast<std::uint64_t>(code);
        }
    }
    if (sum == 1) std::printf(" "); // keeps the search from being optimised away
    return CpuSeconds(RUSAGE_THREAD) - start;
}

struct TBestRunFigures {
    double Wall = 0;
    double Cpu = 0;
    double PeakMb = 0;
    std::uint64_t Hash = 0;
    TBestStats Stats;
};

// One search as the conversion runs it: the samples in pages (most of a long
// source's in a scratch file), the conversion's options for `threads`.
TBestRunFigures Best(const std::vector<std::int16_t>& s16, const std::vector<std::int8_t>& s8, int bits,
                     unsigned threads) {
    TBestPaged<std::int16_t> samples16(BestPagesOnDisk());
    TBestPaged<std::int8_t> samples8(BestPagesOnDisk());
    if (bits == 8)
        samples8.Append(s8);
    else
        samples16.Append(s16);
    TBestPaged<std::uint8_t> codes;
    TBestRunFigures figures;
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    const TBestOptions options = BestConversionOptions(threads);
    if (bits == 8)
        FindOptimalCodes8PagedWith(options, kCodecTables8, samples8, codes, {}, nullptr, &figures.Stats);
    else
        FindOptimalCodes9PagedWith(options, kCodecTables9, samples16, codes, {}, nullptr, &figures.Stats);
    figures.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.Cpu = CpuSeconds() - cpu;
    figures.PeakMb = PeakMb();
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t k = 0; k < codes.size(); ++k) hash = (hash ^ codes[k]) * 1099511628211ull;
    figures.Hash = hash;
    return figures;
}

// Busy processes on the processors this one may use, until destroyed.
class TLoad {
public:
    explicit TLoad(int count) {
        for (int k = 0; k < count; ++k) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile std::uint64_t x = 1;
                for (;;) x = x * 6364136223846793005ull + 1;
            }
            if (pid > 0) Children.push_back(pid);
        }
    }
    ~TLoad() {
        for (pid_t pid : Children) kill(pid, SIGKILL);
        for (pid_t pid : Children) waitpid(pid, nullptr, 0);
    }

private:
    std::vector<pid_t> Children;
};

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) out.push_back(item);
    return out;
}

std::string StatsText(const TBestStats& s) {
    char text[96];
    std::snprintf(text, sizeof text, "w%d p%d r%d%s%s g%d", s.Width, s.Passes, s.Rollbacks,
                  s.CheckpointFallback ? " fallback" : "", s.Joined ? " joined" : "", s.Grown);
    return text;
}

} // namespace

int RunSteady(int argc, char** argv) {
    std::vector<std::string> kinds{"noise", "square", "sweep", "speech"};
    std::vector<std::string> lengths{"4", "30", "180"};
    std::vector<std::string> levels{"0.7"};
    std::vector<std::string> bitsList{"9", "8"};
    int load = 0;
    int repeat = 0;
    bool plain = true;
    unsigned threads = UsableProcessors();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* name) {
            return arg.rfind(name, 0) == 0 ? arg.substr(std::strlen(name)) : std::string();
        };
        if (!value("--kinds=").empty()) kinds = Split(value("--kinds="));
        if (!value("--lengths=").empty()) lengths = Split(value("--lengths="));
        if (!value("--levels=").empty()) levels = Split(value("--levels="));
        if (!value("--bits=").empty()) bitsList = Split(value("--bits="));
        if (!value("--load=").empty()) load = std::atoi(value("--load=").c_str());
        if (!value("--repeat=").empty()) repeat = std::atoi(value("--repeat=").c_str());
        if (!value("--threads=").empty()) threads = static_cast<unsigned>(std::atoi(value("--threads=").c_str()));
        if (arg == "--no-plain") plain = false;
    }
    std::printf("processors usable: %u, search threads: %u, search build: %s, load beside: %d, load average %s\n",
                UsableProcessors(), threads, SearchIsaName(PreferredSearchIsa()), load, LoadAverage().c_str());
    std::printf("%-7s %5s %5s %4s | %8s | %8s %6s %8s | %8s %8s %6s %6s |", "kind", "level", "s", "bits", "plain s",
                "1: CPU s", "x", "us/smp", "N: wall", "CPU s", "x", "N/1");
    if (load) std::printf(" %9s %9s %6s |", "load: 1 s", "N s", "N/1");
    if (repeat) std::printf(" %8s %7s |", "median", "spread");
    std::printf(" %6s  %s\n", "MB", "codes, stats (width, passes, rollbacks, grown)");
    bool same = true;
    for (const std::string& bitsText : bitsList) {
        const int bits = std::atoi(bitsText.c_str());
        for (const std::string& kind : kinds)
            for (const std::string& levelText : levels)
                for (const std::string& lengthText : lengths) {
                    const bool own = kind == "speech" || kind.rfind("wav:", 0) == 0; // at its own level and length
                    if (own && (levelText != levels.front() || lengthText != lengths.front())) continue;
                    const std::vector<std::int16_t> s16 = Make(kind, std::atof(levelText.c_str()),
                                                               std::atof(lengthText.c_str()));
                    const std::vector<std::int8_t> s8 = HighBytes(s16);
                    const double samples = static_cast<double>(s16.size() - 1);
                    const double plainSeconds = plain ? PlainSeconds(s16, s8, bits) : 0;
                    const TBestRunFigures one = Best(s16, s8, bits, 1);
                    const TBestRunFigures all = Best(s16, s8, bits, threads);
                    bool alike = all.Hash == one.Hash;
                    std::printf("%-7s %5s %5s %4d | %8.2f | %8.2f %5.2fx %8.2f | %8.2f %8.2f %5.2fx %5.2fx |",
                                kind.substr(0, 7).c_str(), own ? "-" : levelText.c_str(), lengthText.c_str(), bits,
                                plainSeconds, one.Cpu, plain ? plainSeconds / one.Cpu : 0.0, one.Cpu / samples * 1e6,
                                all.Wall, all.Cpu, plain ? plainSeconds / all.Wall : 0.0, all.Wall / one.Wall);
                    if (load) {
                        TBestRunFigures loadedOne, loadedAll;
                        {
                            const TLoad busy(load);
                            loadedOne = Best(s16, s8, bits, 1);
                            loadedAll = Best(s16, s8, bits, threads);
                        }
                        alike = alike && loadedOne.Hash == one.Hash && loadedAll.Hash == one.Hash;
                        std::printf(" %9.2f %9.2f %5.2fx |", loadedOne.Wall, loadedAll.Wall,
                                    loadedAll.Wall / loadedOne.Wall);
                    }
                    if (repeat) {
                        std::vector<double> cpu;
                        for (int r = 0; r < repeat; ++r) {
                            const TBestRunFigures again = Best(s16, s8, bits, 1);
                            alike = alike && again.Hash == one.Hash;
                            cpu.push_back(again.Cpu);
                        }
                        std::sort(cpu.begin(), cpu.end());
                        const double median = cpu[cpu.size() / 2];
                        const double spread =
                            std::max(median - cpu.front(), cpu.back() - median) / std::max(median, 1e-9);
                        std::printf(" %8.2f %6.1f%% |", median, 100 * spread);
                    }
                    std::printf(" %6.1f  %s, %s; N: %s\n", std::max(one.PeakMb, all.PeakMb),
                                alike ? "same" : "DIFFERENT", StatsText(one.Stats).c_str(),
                                StatsText(all.Stats).c_str());
                    std::fflush(stdout);
                    same = same && alike;
                }
    }
    std::printf("load average after: %s\n", LoadAverage().c_str());
    return same ? 0 : 1;
}
