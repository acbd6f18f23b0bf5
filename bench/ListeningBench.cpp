// How long the window takes to show the chip's result after a setting changes,
// through its own classes: the window is built offscreen, a 10-second 44.1 kHz
// 16-bit wave (mono, then stereo) is put in its playlist, and a setting is
// changed with the mouse or the keyboard as a user does. Timed from the input
// event to the controller's ResultShown (view, lanes and figures set) and to
// the end of the view's next repaint. A 1 ms timer on the window's thread
// tells how long the event loop was kept from turning meanwhile.
//
//   zovirava-listening-bench [REPETITIONS]
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/conversion/ConvertFile.h"
#include "core/conversion/OutputNaming.h"
#include "core/conversion/SourceSamples.h"
#include "ui/Controls.h"
#include "ui/ListeningController.h"
#include "ui/ListeningFigures.h"
#include "ui/ListeningPanel.h"
#include "ui/Main.h"
#include "ui/WindowServices.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 10;

[[noreturn]] void Fail(const char* what, const char* why) {
    std::fprintf(stderr, "%s: %s\n", what, why);
    std::exit(1);
}

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::string LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return "?";
    return file.readLine().trimmed().toStdString();
}

// Music-like, as the view's benchmark: two tones and some noise, the second
// channel alike but not the same (stereo is coded as one interleaved
// sequence, so opposite channels would make it jump like noise).
void WriteWave(const QString& path, int channels) {
    const std::size_t frames = std::size_t{kSeconds} * kRate;
    std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(channels));
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double left = 0.5 * std::sin(2 * M_PI * 220 * t) + 0.3 * std::sin(2 * M_PI * 1234 * t) + noise(random);
        const double right =
            0.45 * std::sin(2 * M_PI * 220 * t + 0.3) + 0.35 * std::sin(2 * M_PI * 1234 * t) + noise(random);
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(std::lround(30000 * (c == 0 ? left : right)));
    }
    QByteArray bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    bytes.append("RIFF");
    put(36 + dataBytes, 4);
    bytes.append("WAVEfmt ");
    put(16, 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(kRate, 4);
    put(static_cast<std::uint32_t>(kRate * channels * 2), 4);
    put(static_cast<std::uint32_t>(channels * 2), 2);
    put(16, 2);
    bytes.append("data");
    put(dataBytes, 4);
    bytes.append(reinterpret_cast<const char*>(samples.data()), static_cast<qsizetype>(dataBytes));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::abort();
}

// The format list's indexes and the mode buttons' ids, in the window's order.
constexpr int kFormatPcm = static_cast<int>(TOutputFormat::Pcm);
constexpr int kFormatAdpcm = static_cast<int>(TOutputFormat::Adpcm);
constexpr int kModeFast = static_cast<int>(TCodingMode::Fast);
constexpr int kModeNormal = static_cast<int>(TCodingMode::Normal);

// The user's ways to the settings, as the window's tests use them.
void ClickRadio(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

void ClickResolution(TForm1& form, const char* text) {
    const auto items = form.ListBox1->findItems(QLatin1String(text), Qt::MatchExactly);
    if (items.isEmpty()) std::abort();
    QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {},
                      form.ListBox1->visualItemRect(items.first()).center());
}

void PickFormat(TForm1& form, int index) {
    form.ComboBox1->setFocus();
    while (form.ComboBox1->currentIndex() < index) QTest::keyClick(form.ComboBox1, Qt::Key_Down);
    while (form.ComboBox1->currentIndex() > index) QTest::keyClick(form.ComboBox1, Qt::Key_Up);
}

// Runs the loop until ready() holds, looking every millisecond; false after
// timeoutMs. The loop sleeps in between: a spinning window thread would take
// the processor from the worker.
bool WaitUntil(const std::function<bool()>& ready, int timeoutMs = 20000) {
    if (ready()) return true;
    QEventLoop loop;
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (ready()) loop.quit();
    });
    look.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return ready();
}

// Settings, and the quiet panel that goes with them: nothing due, a result shown.
bool SetUp(TForm1& form, int format, const char* resolution, int mode) {
    if (form.ComboBox1->currentIndex() != kFormatAdpcm) PickFormat(form, kFormatAdpcm);
    ClickResolution(form, resolution);
    ClickRadio(form.ModeButtons->button(mode));
    if (format != kFormatAdpcm) PickFormat(form, format);
    return WaitUntil([&] { return !form.Listening().Busy() && form.ListeningPanel1->View()->Result(); });
}

struct TChange {
    const char* Name;
    int Format;
    const char* Resolution;
    int Mode;
    std::function<void(TForm1&)> Act;
    const char* ResolutionAfter;
};

struct TSample {
    double Shown = 0, Painted = 0, Applied = 0, Cpu = 0, WindowCpu = 0, LongestGap = 0, Paints = 0;
};

// Notes when the view's first repaint after the result has been handed over
// (a zero timer fires once that paint event has returned) and when the
// controller took the request up (the "Computing" line appears).
class TWatcher : public QObject {
public:
    TWatcher(TForm1& form, QElapsedTimer& clock) : Form(form), Clock(clock) {
        Form.ListeningPanel1->View()->installEventFilter(this);
        Form.ListeningPanel1->Computing->installEventFilter(this);
    }
    void Reset() {
        Shown = Painted = Applied = -1;
        Paints = 0;
    }
    double Shown = -1, Painted = -1, Applied = -1;
    int Paints = 0; // of the view, until the result is shown

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Form.ListeningPanel1->View() && event->type() == QEvent::Paint && Shown < 0) ++Paints;
        if (watched == Form.ListeningPanel1->View() && event->type() == QEvent::Paint && Shown >= 0 && Painted < 0 &&
            !Pending) {
            Pending = true;
            QTimer::singleShot(0, this, [this] {
                Painted = Clock.nsecsElapsed() / 1e6;
                Pending = false;
            });
        }
        if (watched == Form.ListeningPanel1->Computing && event->type() == QEvent::Show && Applied < 0)
            Applied = Clock.nsecsElapsed() / 1e6;
        return false;
    }

private:
    TForm1& Form;
    QElapsedTimer& Clock;
    bool Pending = false;
};

TSample Measure(TForm1& form, const TChange& change, TWatcher& watcher, QElapsedTimer& clock) {
    if (!SetUp(form, change.Format, change.Resolution, change.Mode)) Fail(change.Name, "the settings gave no result");
    // Long enough that the change is not taken for part of the setting up's
    // burst, and the last repaint has gone by.
    QEventLoop quiet;
    QTimer::singleShot(100, &quiet, &QEventLoop::quit);
    quiet.exec();

    double lastTick = 0, longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    TSample sample;
    double cpu0 = 0, windowCpu0 = 0;
    const auto connection = QObject::connect(&form.Listening(), &TListeningController::ResultShown, [&] {
        watcher.Shown = clock.nsecsElapsed() / 1e6;
        sample.Cpu = 1e3 * (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0);
        sample.WindowCpu = 1e3 * (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - windowCpu0);
        sample.Paints = watcher.Paints;
    });
    watcher.Reset();
    cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    windowCpu0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    ticker.start();
    const double start = clock.nsecsElapsed() / 1e6;
    lastTick = start;
    change.Act(form);
    if (!WaitUntil([&] { return watcher.Shown >= 0; })) Fail(change.Name, "no result within 20 s");
    WaitUntil([&] { return watcher.Painted >= 0; }, 2000);
    ticker.stop();
    sample.LongestGap = longestGap;
    QObject::disconnect(connection);
    sample.Shown = watcher.Shown - start;
    sample.Painted = watcher.Painted < 0 ? -1 : watcher.Painted - start;
    sample.Applied = watcher.Applied < 0 ? -1 : watcher.Applied - start;

    // The result must be the one asked for.
    const auto result = form.ListeningPanel1->View()->Result();
    const int scale = std::string(change.ResolutionAfter) == "9" ? 32768 : 128;
    if (!result || result->FullScale != scale || form.ListeningPanel1->Figures->text().isEmpty() ||
        form.CurrentSettings().Mode != TCodingMode::Normal || form.CurrentSettings().Format != TOutputFormat::Adpcm) {
        Fail(change.Name, "not the result asked for");
    }
    return sample;
}

// The longest gap between 1 ms ticks while the window has nothing to do: what
// the machine's other work alone keeps the loop from.
double IdleGap(QElapsedTimer& clock, int ms) {
    double last = clock.nsecsElapsed() / 1e6, longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start(1);
    QEventLoop loop; // QTest::qWait would sleep 10 ms at a time
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return longest;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Largest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// What the worker does for a Normal Mode result, step by step, outside the
// window: where the time goes. Wall and CPU time of this thread, medians.
void PrintWorkerSteps(const TForm1& form, int channels, int repetitions) {
    struct TStep {
        const char* Name;
        std::vector<double> Wall, Cpu;
    };
    for (const int resolution : {8, 9}) {
        const int scale = resolution == 8 ? 128 : 32768;
        TConversionSettings settings = form.CurrentSettings();
        settings.Format = TOutputFormat::Adpcm;
        settings.Resolution = ResolutionOfBits(resolution);
        settings.Mode = TCodingMode::Normal;
        const TConversionJob job = PlanEntryJob(settings, form.CurrentPlaylist().Entries.back());
        TStep steps[] = {{"load source + summary", {}, {}},
                         {"CodeInMemory", {}, {}},
                         {"figures", {}, {}},
                         {"source and result summaries", {}, {}},
                         {"difference", {}, {}}};
        std::string text;
        for (int r = 0; r < repetitions; ++r) {
            std::size_t at = 0;
            QElapsedTimer wall;
            double cpu = 0;
            const auto begin = [&] {
                wall.start();
                cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            };
            const auto end = [&] {
                steps[at].Wall.push_back(wall.nsecsElapsed() / 1e6);
                steps[at++].Cpu.push_back(1e3 * (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu));
            };
            begin();
            TSourceSamples loaded = LoadSourceSamples(job.SourcePath, job.Resolution);
            auto source = MakeWaveSignal(std::move(loaded.Values), channels, kRate, scale);
            end();
            begin();
            TConversionResult result = CodeInMemory(job);
            end();
            begin();
            text = FormatListeningFigures(
                ComputeListeningFigures(result.WorkSamples, result.PlayedSamples, result.BinarySize, kRate, channels));
            end();
            begin();
            auto work = MakeWaveSignal(std::move(result.WorkSamples), channels, kRate, scale);
            result.PlayedSamples.resize(std::min(result.PlayedSamples.size(), work->Samples->Count()));
            auto played = MakeWaveSignal(std::move(result.PlayedSamples), channels, kRate, scale);
            end();
            begin();
            auto difference = MakeWaveDifference(work, played);
            end();
        }
        std::printf("  worker's steps alone, %d-bit Normal Mode, ms wall/CPU:", resolution);
        for (const TStep& step : steps) std::printf(" %s %.1f/%.1f;", step.Name, Median(step.Wall), Median(step.Cpu));
        std::printf("\n    %s\n", text.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::printf("load average before: %s\n", LoadAverage().c_str());

    QTemporaryDir folder;
    TQuietServices services;
    TForm1 form(services);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    form.PageControl1->setCurrentIndex(1); // the conversion page, where the settings are
    if (!form.ListeningPanel1->isVisible()) return 1;
    QElapsedTimer clock;
    clock.start();
    TWatcher watcher(form, clock);

    const std::vector<TChange> changes = {
        {"mode Fast -> Normal, 8-bit", kFormatAdpcm, "8", kModeFast,
         [](TForm1& f) { ClickRadio(f.ModeButtons->button(kModeNormal)); }, "8"},
        {"resolution 8 -> 9, Normal", kFormatAdpcm, "8", kModeNormal, [](TForm1& f) { ClickResolution(f, "9"); }, "9"},
        {"format PCM -> ADPCM, Normal 8-bit", kFormatPcm, "8", kModeNormal,
         [](TForm1& f) { PickFormat(f, kFormatAdpcm); }, "8"},
    };
    std::printf("%d repetitions; wall ms from the input event (median / max); CPU ms of the process and of the "
                "window's thread until shown (median); longest gap between 1 ms ticks until repainted (max); "
                "repaints of the view until shown (median)\n",
                repetitions);
    for (const int channels : {1, 2}) {
        const QString path = folder.filePath(channels == 1 ? QStringLiteral("mono.wav") : QStringLiteral("stereo.wav"));
        WriteWave(path, channels);
        form.AddToPlaylist(QFileInfo(path).fileName().toStdString(), path.toStdString());
        std::printf("%s, %d s, 44.1 kHz 16-bit\n", channels == 1 ? "mono" : "stereo", kSeconds);
        std::printf("  %-34s %16s %16s %14s %9s %9s %9s %7s\n", "change", "shown", "repainted", "taken up", "CPU",
                    "window", "tick gap", "paints");
        for (const TChange& change : changes) {
            std::vector<double> shown, painted, applied, cpu, windowCpu, gap, paints;
            for (int r = 0; r < repetitions; ++r) {
                const TSample s = Measure(form, change, watcher, clock);
                shown.push_back(s.Shown);
                painted.push_back(s.Painted);
                applied.push_back(s.Applied);
                cpu.push_back(s.Cpu);
                windowCpu.push_back(s.WindowCpu);
                gap.push_back(s.LongestGap);
                paints.push_back(s.Paints);
            }
            std::printf("  %-34s %7.1f / %6.1f %7.1f / %6.1f %6.1f / %5.1f %9.1f %9.1f %9.1f %7.0f\n", change.Name,
                        Median(shown), Largest(shown), Median(painted), Largest(painted), Median(applied),
                        Largest(applied), Median(cpu), Median(windowCpu), Largest(gap), Median(paints));
        }
        PrintWorkerSteps(form, channels, repetitions);
    }
    std::printf("longest gap between 1 ms ticks over 2 s with nothing to do: %.1f ms\n", IdleGap(clock, 2000));
    std::printf("load average after: %s\n", LoadAverage().c_str());
    return 0;
}
