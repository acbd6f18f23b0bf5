// The listening panel following what it is given, and its figures against the
// command line's report.
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <cmath>
#include <functional>

#include "audio/SampleLoader.h"
#include "audio/WaveHeader.h"
#include "codec/CodecTables.h"
#include "codec/Decoder.h"
#include "codec/Encoder.h"
#include "support/WholeEncoder.h"
#include "core/JobPlan.h"
#include "core/ListeningPump.h"
#include "core/SignalStats.h"
#include "core/SourceSamples.h"
#include "support/TestFiles.h"
#include "ui/ListeningController.h"
#include "ui/ListeningFigures.h"
#include "ui/ListeningPanel.h"

namespace {

std::shared_ptr<const TWaveSignal> Tone(std::size_t frames, double hz, int step) {
    std::vector<std::int32_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int32_t>(std::lround(100 * std::sin(2 * M_PI * hz * i / 8000))) / step * step;
    return MakeWaveSignal(std::move(samples), 1, 8000, 128);
}

} // namespace

class TestListening : public QObject {
    Q_OBJECT

private slots:
    void panelFollowsSourceResultAndComputing() {
        TListeningPanel panel;
        panel.resize(900, 360);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const auto source = Tone(8000, 440, 1);
        panel.SetSource(source);
        QCOMPARE(panel.View()->Source(), source);
        QVERIFY(!panel.View()->Result());
        QVERIFY(!panel.PlayResult->isEnabled());

        panel.SetComputing(40);
        QVERIFY(panel.Computing->isVisible());
        QCOMPARE(panel.Computing->text(), QStringLiteral("Computing\u2026 40%"));
        QCOMPARE(panel.View()->ResultNote(), panel.Computing->text());

        const auto result = Tone(8000, 440, 8);
        panel.View()->SetView(1000, 2); // the user's zoom survives a new result
        panel.SetResult(result, MakeWaveDifference(source, result), QStringLiteral("SNR 20.00 dB"));
        QVERIFY(!panel.Computing->isVisible());
        QCOMPARE(panel.View()->Result(), result);
        QCOMPARE(panel.Figures->text(), QStringLiteral("SNR 20.00 dB"));
        QCOMPARE(panel.View()->FirstFrame(), 1000.0);
        QCOMPARE(panel.View()->FramesPerPixel(), 2.0);
        if (!qEnvironmentVariableIsEmpty("ZOVIRAVA_GRAB")) panel.grab().save(qEnvironmentVariable("ZOVIRAVA_GRAB"));

        // A setting changed: the result goes until the new one is there.
        panel.ClearResult();
        QVERIFY(!panel.View()->Result());
        QVERIFY(panel.Figures->text().isEmpty());
        panel.SetResult(result, nullptr, QStringLiteral("x"));
        // Another entry: a source of another length is shown whole, without the old result.
        const auto other = Tone(4000, 1000, 1);
        panel.SetSource(other);
        QVERIFY(!panel.View()->Result());
        QVERIFY(panel.Figures->text().isEmpty());
        QCOMPARE(panel.View()->FirstFrame(), 0.0);
        QCOMPARE(panel.View()->FramesPerPixel() * panel.View()->width(), 4000.0);
        panel.Clear();
        QVERIFY(!panel.View()->Source());
    }

    // What one input changed is looked at on the loop's next turn, without a
    // wait; changes that keep coming are looked at seldom, and last after the
    // last of them.
    void controllerLooksAtOnceAndAfterABurst() {
        TListeningPanel panel;
        int asked = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 lastAsked = -1;
        TListeningController controller(&panel, [&] {
            ++asked;
            lastAsked = clock.nsecsElapsed();
            return TListeningRequest{};
        });
        controller.Refresh();
        controller.Refresh(); // the same input's second change
        QCoreApplication::processEvents();
        QCOMPARE(asked, 1);
        QVERIFY(!controller.Busy());

        // A key held down: a change every 10 ms.
        QTest::qWait(100);
        asked = 0;
        int changes = 0;
        qint64 lastChange = 0;
        int quietSpells = 0; // gaps a loaded machine stretched to a pause, which may be taken up
        while (changes < 20) {
            controller.Refresh();
            const qint64 now = clock.nsecsElapsed();
            if (changes > 0 && now - lastChange >= 35'000'000) ++quietSpells;
            lastChange = now;
            ++changes;
            QTest::qWait(10);
        }
        QVERIFY(QTest::qWaitFor([&] { return !controller.Busy(); }, 5000));
        // At its first change, once after it, and at most twice more for each
        // pause within it.
        QVERIFY2(asked >= 1 && asked <= 2 + 2 * quietSpells,
                 qPrintable(QString("%1 take-ups, %2 pauses").arg(asked).arg(quietSpells)));
        QVERIFY(lastAsked > lastChange);
    }

    // The panel codes anew when any preparation option changes: each option
    // alone, from the same start, must bring a new result.
    void controllerRecomputesForEveryPreparationOption() {
        TTempDir dir;
        std::vector<std::int16_t> tone(2 * 3000);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<std::int16_t>(std::lround(9000 * std::sin(i * 0.05) + 300));
        const std::string path = dir.File("tone.wav");
        WriteBytes(path, MakeWave16(2, 16000, tone));
        TPrepareOptions start;
        start.Enabled = true;
        const std::vector<std::pair<const char*, std::function<void(TPrepareOptions&)>>> changes{
            {"Enabled", [](TPrepareOptions& o) { o.Enabled = false; }},
            {"RateHz", [](TPrepareOptions& o) { o.RateHz = 8000; }},
            {"Mono", [](TPrepareOptions& o) { o.Mono = true; }},
            {"NormalizeDbfs", [](TPrepareOptions& o) { o.NormalizeDbfs = -3.0; }},
            {"GainDb", [](TPrepareOptions& o) { o.GainDb = -2.0; }},
            {"RemoveDc", [](TPrepareOptions& o) { o.RemoveDc = true; }},
            {"TrimDbfs", [](TPrepareOptions& o) { o.TrimDbfs = -50.0; }},
            {"Dither", [](TPrepareOptions& o) { o.Dither = true; }},
        };
        TListeningPanel panel;
        TListeningRequest request;
        request.EntryId = 1;
        request.Job.SourcePath = path;
        request.Job.SourceName = "tone.wav";
        TListeningController controller(&panel, [&] { return request; });
        int shown = 0;
        connect(&controller, &TListeningController::ResultShown, [&shown] { ++shown; });
        for (const auto& [name, change] : changes) {
            request.Job.Prepare = start;
            controller.Refresh();
            QVERIFY(QTest::qWaitFor([&] { return !controller.Busy(); }, 20000));
            const int before = shown;
            change(request.Job.Prepare);
            controller.Refresh();
            QVERIFY(QTest::qWaitFor([&] { return !controller.Busy(); }, 20000));
            QVERIFY2(shown == before + 1, name);
        }
    }

    // The figures of an in-memory encode, as the panel will get them, against
    // the report of the command line on the same file.
    void figuresMatchTheCommandLineReport() {
        const QString cli = qEnvironmentVariable("ZOVIRAVA_CLI");
        if (cli.isEmpty()) QSKIP("ZOVIRAVA_CLI is not set");
        TTempDir dir;
        std::vector<std::int16_t> tone(5000);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<std::int16_t>(std::lround(12000 * std::sin(i * 0.07) + 9000 * std::sin(i * 0.31)));
        const std::string path = dir.File("tone.wav");
        WriteBytes(path, MakeWave16(1, 8000, tone));

        QProcess run;
        run.start(cli, {QStringLiteral("convert"), QStringLiteral("--report"), QStringLiteral("--no-listing"),
                        QStringLiteral("-q"), QString::fromStdString(path)});
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(run.exitCode(), 0);
        const QString report = QString::fromUtf8(run.readAllStandardOutput()).trimmed();

        const TSourceSamples loaded = LoadSourceSamples(path, 8);
        QVERIFY(!loaded.Failure);
        const std::vector<std::int8_t> samples(loaded.Values.begin(), loaded.Values.end());
        std::vector<std::uint8_t> stream, preview;
        EncodeAdpcm8(kCodecTables8, samples, 2, stream, preview, {});
        const TDecodedStream decoded = DecodeAdpcmStream(stream, 8);
        const std::vector<std::int32_t> source(samples.begin(), samples.end());
        const std::vector<std::int32_t> played(decoded.Samples.begin(), decoded.Samples.end());
        const TListeningFigures figures = ComputeListeningFigures(source, played, stream.size(), 8000, 1);
        const QString text = QString::fromStdString(FormatListeningFigures(figures));

        const QString stats = QString::fromStdString(FormatSignalStats(figures.Stats));
        // The report's worst-stretch and weighted figures follow the ones the panel shows.
        const QString whole = report.section(QStringLiteral("; worst 20 ms "), 0, 0);
        QVERIFY2(whole.endsWith(stats), qPrintable(report + QStringLiteral(" | ") + stats));
        QVERIFY(text.startsWith(stats));
        const auto written = dir.List();
        const auto adp =
            std::find_if(written.begin(), written.end(), [](const std::string& n) { return n.ends_with(".adp"); });
        QVERIFY(adp != written.end());
        QCOMPARE(ReadBytes(dir.File(*adp)).size(), stream.size());
        QVERIFY(text.endsWith(QStringLiteral(" \u00b7 %1 bytes \u00b7 0.625 s").arg(stream.size())));
        // The panel's own, gathered while coding, read the same.
        const TListeningOutcome outcome = RunListeningPump(PlanJob(TConversionSettings{}, path), nullptr, {});
        QVERIFY(outcome.Source && !outcome.Failure);
        QCOMPARE(QString::fromStdString(FormatListeningFigures(
                     ListeningFiguresOf(outcome.Stats, outcome.BinarySize, outcome.Source->TotalFrames, 8000))),
                 text);
    }
};

QTEST_MAIN(TestListening)
#include "test_ui_listening.moc"
