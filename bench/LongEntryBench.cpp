// A long entry in the window's listening panel, against the panel's targets:
// the window is built offscreen, a long 44.1 kHz 16-bit wave (an hour of
// stereo unless told otherwise) is added to the playlist, which selects it,
// and the bench notes when the source lane is first shown, when the chip's
// lane and figures are, how often the panel said how far it was, the
// process's peak memory, and whether a run with unchanged settings makes the
// panel compute again. The command line converts the same file in the same
// mode for the chip lane's time target. With --prepare the entry is prepared
// (the "Preparation" box checked with its defaults, --prepare on the command
// line); with --source=FILE that file is the entry instead of the wave made.
//
//   zovirava-long-entry-bench CLI [SECONDS [CHANNELS]] [--prepare] [--source=FILE]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "base/WaveFormat.h"
#include "ui/ListeningController.h"
#include "ui/ListeningPanel.h"
#include "ui/Main.h"
#include "ui/PreparationGroup.h"
#include "ui/RunController.h"
#include "ui/WindowServices.h"

namespace {

constexpr int kRate = 44100;
constexpr double kMemoryTargetMb = 200;
constexpr double kFirstViewTargetS = 1;
constexpr double kChipSlack = 1.2; // the chip lane within the command line's time + 20 %

[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "zovirava-long-entry-bench: %s\n", why);
    std::exit(1);
}

double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Music-like, as the other panel benchmarks: two tones and some noise, the
// second channel alike but not the same. Written a second at a time.
void WriteWave(const QString& path, int seconds, int channels) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) Fail("cannot write the source");
    const auto dataBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        std::uint64_t(seconds) * kRate * static_cast<std::uint64_t>(channels) * 2, 0xFFFFFFF0u));
    unsigned char header[44];
    WaveHeaderToBytes(MakeCanonicalWaveHeader(static_cast<std::uint16_t>(channels), kRate, 16, dataBytes), header);
    file.write(reinterpret_cast<const char*>(header), sizeof header);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    std::vector<std::int16_t> second(static_cast<std::size_t>(kRate * channels));
    for (int s = 0; s < seconds; ++s) {
        for (std::size_t i = 0; i < std::size_t{kRate}; ++i) {
            const double t = static_cast<double>(s) + static_cast<double>(i) / kRate;
            const double left = 0.5 * std::sin(2 * M_PI * 220 * t) + 0.3 * std::sin(2 * M_PI * 1234 * t) + noise(random);
            const double right =
                0.45 * std::sin(2 * M_PI * 220 * t + 0.3) + 0.35 * std::sin(2 * M_PI * 1234 * t) + noise(random);
            for (int c = 0; c < channels; ++c)
                second[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                    static_cast<std::int16_t>(std::lround(30000 * (c == 0 ? left : right)));
        }
        file.write(reinterpret_cast<const char*>(second.data()), static_cast<qint64>(second.size() * 2));
    }
}

// Runs the loop until ready() holds, looking every 5 ms; false after timeoutMs.
bool WaitUntil(const std::function<bool()>& ready, int timeoutMs) {
    if (ready()) return true;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (ready()) loop.quit();
    });
    look.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return ready();
}

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<QString> positional;
    bool prepared = false;
    QString given;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--prepare"))
            prepared = true;
        else if (arg.startsWith(QLatin1String("--source=")))
            given = arg.mid(9);
        else
            positional.push_back(arg);
    }
    if (positional.empty()) Fail("usage: zovirava-long-entry-bench CLI [SECONDS [CHANNELS]] [--prepare] [--source=FILE]");
    const QString cli = positional[0];
    const int seconds = positional.size() > 1 ? positional[1].toInt() : 3600;
    const int channels = positional.size() > 2 ? positional[2].toInt() : 2;
    if (seconds < 1 || channels < 1 || channels > 2) Fail("SECONDS >= 1, CHANNELS 1 or 2");

    QTemporaryDir dir;
    QString source = given;
    if (given.isEmpty()) {
        source = dir.filePath(QStringLiteral("long.wav"));
        WriteWave(source, seconds, channels);
        std::printf("source: %d s of 44.1 kHz 16-bit, %d channel(s), %.0f MB\n", seconds, channels,
                    static_cast<double>(QFile(source).size()) / 1e6);
    } else {
        std::printf("source: %s, %.0f MB\n", qPrintable(given), static_cast<double>(QFile(given).size()) / 1e6);
    }
    if (prepared) std::printf("prepared: the \"Preparation\" box checked, --prepare on the command line\n");

    // The command line's conversion of the same file in the same mode ("Normal
    // Mode", 8 bits: the window's defaults).
    QDir().mkpath(dir.filePath(QStringLiteral("cli")));
    QElapsedTimer cliClock;
    cliClock.start();
    QProcess convert;
    QStringList arguments{QStringLiteral("convert"), QStringLiteral("-q"), QStringLiteral("--output-dir"),
                          dir.filePath(QStringLiteral("cli"))};
    if (prepared) arguments << QStringLiteral("--prepare");
    convert.start(cli, arguments << source);
    if (!convert.waitForFinished(-1) || convert.exitCode() != 0) Fail("the command line's conversion failed");
    const double cliSeconds = cliClock.elapsed() / 1e3;

    TQuietServices services;
    TForm1 form(services);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) Fail("the window was not shown");
    const double idleMb = PeakMb();

    TListeningPanel& panel = *form.ListeningPanel1;
    QSet<QString> progress; // the different "Computing… N%" lines shown
    int shown = 0;
    QObject::connect(&form.Listening(), &TListeningController::ResultShown, [&] { ++shown; });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (panel.Computing->isVisible() && panel.Computing->text().contains(QLatin1Char('%')))
            progress.insert(panel.Computing->text());
    });
    watch.start(20);

    QElapsedTimer clock;
    clock.start();
    if (prepared) form.PrepareGroup->setChecked(true);
    form.AddToPlaylist(QFileInfo(source).fileName().toStdString(), source.toStdString());
    if (!WaitUntil([&] { return panel.View()->Source() != nullptr; }, 3600 * 1000)) Fail("no source lane");
    const double firstView = clock.elapsed() / 1e3;
    if (!WaitUntil([&] { return shown > 0; }, 3600 * 1000)) Fail("no chip lane");
    const double chipLane = clock.elapsed() / 1e3;
    const double peakMb = PeakMb();

    // A run with the settings unchanged: the panel has its result already.
    bool finished = false;
    QObject::connect(&form.RunControl(), &TRunController::RunFinished, [&] { finished = true; });
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    if (!WaitUntil([&] { return finished; }, 3600 * 1000)) Fail("the run did not end");
    const int before = shown;
    bool busyAfter = false;
    WaitUntil(
        [&] {
            busyAfter = busyAfter || form.Listening().Busy();
            return false;
        },
        1000);
    if (busyAfter) WaitUntil([&] { return shown > before; }, 3600 * 1000);
    const bool recomputed = busyAfter || shown > before;
    watch.stop();

    std::printf("window idle, peak: %.0f MB\n", idleMb);
    std::printf("%-44s %12s %14s  %s\n", "", "measured", "target", "");
    std::printf("%-44s %10.0f MB %11.0f MB  %s\n", "peak memory with the entry shown", peakMb, kMemoryTargetMb,
                Verdict(peakMb <= kMemoryTargetMb));
    std::printf("%-44s %11.2f s %12.2f s  %s\n", "source lane's first view", firstView, kFirstViewTargetS,
                Verdict(firstView <= kFirstViewTargetS));
    std::printf("%-44s %11.2f s %12.2f s  %s (command line %.2f s)\n", "chip lane and figures", chipLane,
                cliSeconds * kChipSlack, Verdict(chipLane <= cliSeconds * kChipSlack), cliSeconds);
    std::printf("%-44s %13d %14s  %s\n", "progress lines shown meanwhile", static_cast<int>(progress.size()), "> 1",
                Verdict(progress.size() > 1));
    std::printf("%-44s %13s %14s  %s\n", "computed again after a run, settings kept", recomputed ? "yes" : "no", "no",
                Verdict(!recomputed));
    return 0;
}
