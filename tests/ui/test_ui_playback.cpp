// Playing the listening panel's lanes: without any audio output, converted for
// an output of another format, and through a real sound server
// (scripts/with-pulse.sh runs playsThroughASoundServer against a null sink).
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "codec/CodecTables.h"
#include "codec/Decoder.h"
#include "codec/Encoder.h"
#include "core/conversion/ConvertFile.h"
#include "core/conversion/JobPlan.h"
#include "core/listening/ListeningPump.h"
#include "support/TestFiles.h"
#include "ui/ListeningController.h"
#include "support/WholeEncoder.h"
#include "ui/ListeningPanel.h"
#include "ui/SignalDevice.h"

namespace {

// Plays lanes of the listening panel with no audio output, through a device the test reads itself,
// from samples the pump left on disk, and through a sound server that is recorded, stopped and
// started again. A panel or a TSignalDevice turns a signal into 16-bit frames, and ReadAll or an
// outside recorder brings those frames back to be compared with what was coded. The tests that
// need a server skip themselves unless ZOVIRAVA_PULSE_TEST is set. In them the recorder and the
// signal spies have to be in place before the click that starts the sound, or its beginning is
// lost.
constexpr int kRate = 16000;

// Half a second of a rising tone at 8 bits, as the chip plays it after coding.
std::vector<std::int32_t> ChipTone() {
    std::vector<std::int8_t> tone(kRate / 2);
    double phase = 0;
    for (std::size_t i = 0; i < tone.size(); ++i) {
        // The phase is summed step by step because the frequency moves; computing it from i alone
        // would bend the sweep. Halfway, at i = 4000, the frequency is 300 + 750 = 1050 Hz, so the
        // phase advances by 2 pi * 1050 / 16000, about 0.41 radians.
        phase += 2 * M_PI * (300.0 + 1500.0 * static_cast<double>(i) / static_cast<double>(tone.size())) / kRate;
        // A peak of 90 stays within the signed 8-bit range, so the cast cannot wrap.
        tone[i] = static_cast<std::int8_t>(std::lround(90 * std::sin(phase)));
    }
    TCodecTables tables;
    LoadCodecTables(tables, 8);
    std::vector<std::uint8_t> stream, preview;
    EncodeAdpcm8(tables, tone, 2, stream, preview, {});
    const TDecodedStream decoded = DecodeAdpcmStream(stream, 8);
    // Cut to the 8000 samples that went in, so that lengths measured later can be held against the
    // tone's own; the decoder has to return at least that many for the end iterator to be valid.
    return {decoded.Samples.begin(), decoded.Samples.begin() + static_cast<std::ptrdiff_t>(tone.size())};
}

// Takes whatever the device still has and joins byte pairs, low byte first. The bytes go through
// an unsigned type because a plain char may be signed: 0x00 0x9C must become 0x9C00, which is
// -25600, without the sign of one byte spilling over the other.
std::vector<std::int16_t> ReadAll(TSignalDevice& device) {
    const QByteArray bytes = device.readAll();
    std::vector<std::int16_t> out(static_cast<std::size_t>(bytes.size()) / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                           (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    return out;
}

// Sends the key straight to the widget, so neither focus nor a shown window is needed. sendEvent
// returns after the event was handled and does not take ownership, which is why the event can live
// on the stack.
void PressSpace(QWidget& widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&widget, &press);
}

} // namespace

class TestPlayback : public QObject {
    Q_OBJECT

private slots:
    void withoutOutputTheButtonsAreOffAndTheRestWorks() {
        // With ZOVIRAVA_EXPECT_NO_AUDIO set the skip is off, so a machine that does have an output
        // fails at the next check instead of passing unnoticed.
        if (qEnvironmentVariableIsEmpty("ZOVIRAVA_EXPECT_NO_AUDIO") && TSoundPlayer::OutputAvailable())
            QSKIP("this machine has an audio output");
        QVERIFY(!TSoundPlayer::OutputAvailable());
        // This panel is never shown, so isVisible() would be false for its children whatever their
        // state; the note is asked with isHidden(), which tells its own state and not that of the
        // window.
        TListeningPanel panel;
        panel.resize(800, 300);
        const auto source = MakeWaveSignal(ChipTone(), 1, kRate, 128);
        panel.SetSource(source);
        panel.SetResult(source, MakeWaveDifference(source, source), QStringLiteral("SNR inf dB"));
        for (QPushButton* button : {panel.PlaySource, panel.PlayResult}) {
            QVERIFY(!button->isEnabled());
            QCOMPARE(button->toolTip(), QStringLiteral("No audio output device was found."));
        }
        // The reason is in view, not only in a tooltip.
        QVERIFY(!panel.OutputNote->isHidden());
        QCOMPARE(panel.OutputNote->text(), QStringLiteral("No audio output device was found."));
        // Both ways around the greyed buttons are tried, the direct call and the space bar;
        // neither may leave the panel believing that it plays.
        panel.Play(TListeningPanel::TLane::Result);
        PressSpace(panel);
        QVERIFY(!panel.IsPlaying());
        // Looking at the signal still works without sound: a click in the middle of the view moves
        // the play start away from 0.
        QTest::mouseClick(panel.View(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 100));
        QVERIFY(panel.View()->PlayStart() > 0);
        QCOMPARE(panel.Figures->text(), QStringLiteral("SNR inf dB"));
    }

    void anOutputOfAnotherFormatGetsConvertedFrames() {
        // Three frames of two channels with 128 as full scale, so a value is multiplied by 256 on
        // its way to 16 bits: 100 gives 25600, while 128 would give 32768 and is held at 32767. In
        // mono the first frame is (0 + 100) / 2 = 50, which gives 12800. At twice the rate the
        // frame between 12800 and 0 is 6400, and the last frame, having no successor, is repeated.
        const auto stereo = MakeWaveSignal({0, 100, 64, -64, 128, 0}, 2, 8000, 128);
        struct {
            int rate, channels;
            std::vector<std::int16_t> frames;
        } cases[] = {
            {8000, 2, {0, 25600, 16384, -16384, 32767, 0}},   // own format, 8 bits made 16
            {8000, 1, {12800, 0, 16384}},                     // mono: mean of the channels
            {16000, 1, {12800, 6400, 0, 8192, 16384, 16384}}, // twice the rate: halfway frames
            {4000, 2, {0, 25600, 32767, 0}},                  // half the rate: every other frame
        };
        for (const auto& c : cases) {
            TSignalDevice device(stereo, 0, c.rate, c.channels);
            device.open(QIODevice::ReadOnly);
            QCOMPARE(ReadAll(device), c.frames);
            QVERIFY(device.atEnd());
        }
        // The start is counted in frames, not in single values: 2 skips two stereo frames, that is
        // four values, and leaves only the pair 128, 0.
        TSignalDevice fromMiddle(stereo, 2, 8000, 2);
        fromMiddle.open(QIODevice::ReadOnly);
        QCOMPARE(ReadAll(fromMiddle), (std::vector<std::int16_t>{32767, 0}));
    }

    // A lane made by the pump is played from its scratch file a window at a
    // time: what the output gets is what the decoder makes of the binary.
    void aPumpedLaneStreamsWhatTheDecoderPlays() {
        TTempDir dir;
        std::vector<std::int16_t> tone(20001);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<std::int16_t>(std::lround(25000 * std::sin(0.01 * i * (1 + i / 4000.0))));
        WriteBytes(dir.File("t.wav"), MakeWave16(1, 8000, tone));
        const TConversionJob job = PlanJob(TConversionSettings{}, dir.File("t.wav"));
        const TListeningOutcome outcome = RunListeningPump(job, nullptr, {});
        // Without this check the test could pass on samples held in memory and say nothing about
        // reading them back from the scratch file.
        QVERIFY(!outcome.Failure && outcome.Chip.Samples->OnDisk());
        // Converting the same job writes the binary that is read next, so the lane is compared
        // with a file made by a separate run of the coder.
        QVERIFY(!ConvertFile(job).Failed());
        const TDecodedStream decoded = DecodeAdpcmStream(ReadBytes(job.BinaryPath()), 8);
        const auto chip = MakeWaveSignal(outcome.Chip, 128);
        // The second start lies inside the signal and on no round number, so a window that begins
        // at the wrong place shows; 20001 - 12345 = 7656 frames are expected from it.
        for (const qint64 start : {qint64{0}, qint64{12345}}) {
            TSignalDevice device(chip, start, 8000, 1);
            device.open(QIODevice::ReadOnly);
            const std::vector<std::int16_t> heard = ReadAll(device);
            QCOMPARE(heard.size(), tone.size() - static_cast<std::size_t>(start));
            for (std::size_t i = 0; i < heard.size(); ++i)
                QCOMPARE(heard[i], static_cast<std::int16_t>(decoded.Samples[i + static_cast<std::size_t>(start)] * 256));
        }
    }

    void playsThroughASoundServer() {
        if (qEnvironmentVariableIsEmpty("ZOVIRAVA_PULSE_TEST"))
            QSKIP("needs the null-sink server of scripts/with-pulse.sh");
        QVERIFY(TSoundPlayer::OutputAvailable());
        const std::vector<std::int32_t> chip = ChipTone();
        TListeningPanel panel;
        panel.resize(800, 300);
        const auto source = MakeWaveSignal(chip, 1, kRate, 128);
        panel.SetSource(source);
        panel.SetResult(source, nullptr, {});
        QVERIFY(panel.PlayResult->isEnabled());

        // Records the monitor of the null sink in the rate, width and channel count of the played
        // signal, so that the two can be compared sample by sample.
        QProcess recorder;
        QStringList args{
            QStringLiteral("--device=") + qEnvironmentVariable("ZOVIRAVA_PULSE_SINK") + QStringLiteral(".monitor"),
            QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--channels=1")};
        recorder.start(QStringLiteral("parec"), args);
        QVERIFY(recorder.waitForStarted(5000));
        QTest::qWait(500); // the recording stream is connected

        // Both spies are made before the click, since a signal sent earlier than its spy would not
        // be counted.
        QSignalSpy finished(panel.SoundPlayer(), &TSoundPlayer::Finished);
        QSignalSpy positions(panel.SoundPlayer(), &TSoundPlayer::PositionChanged);
        QTest::mouseClick(panel.PlayResult, Qt::LeftButton);
        QVERIFY(panel.IsPlaying());
        QVERIFY(panel.PlayResult->isChecked());
        QCOMPARE(panel.SoundPlayer()->OutputFormat().sampleRate(), kRate);
        QVERIFY(finished.wait(10000));
        QVERIFY(!panel.IsPlaying());
        QVERIFY(positions.count() >= 5); // the playhead ran
        QTest::qWait(1000);              // the tail reaches the monitor
        // The recorder does not end by itself; it is asked to stop, and its output is read only
        // after it has finished, so that nothing still buffered is missed.
        recorder.terminate();
        QVERIFY(recorder.waitForFinished(5000));
        const QByteArray bytes = recorder.readAllStandardOutput();

        std::vector<double> heard(static_cast<std::size_t>(bytes.size()) / 2);
        for (std::size_t i = 0; i < heard.size(); ++i)
            heard[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                                 (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
        QVERIFY2(heard.size() > chip.size(), qPrintable(QStringLiteral("recorded %1 samples").arg(heard.size())));
        // Where the sound is: the first and last sample clearly above silence.
        auto loud = [](double v) { return std::abs(v) > 1000; };
        const auto first = std::find_if(heard.begin(), heard.end(), loud);
        const auto last = std::find_if(heard.rbegin(), heard.rend(), loud);
        QVERIFY(first != heard.end());
        // last is a reverse iterator, and its base() points one past the last loud sample, so both
        // ends are counted: loud samples from index 100 to 8099 give 8100 - 100 = 8000.
        const double length = static_cast<double>(std::distance(first, last.base()));
        // Three percent of 8000 samples is 240, or 15 ms, which is room for a quiet start and end
        // but not for a dropped or repeated stretch longer than that.
        QVERIFY2(std::abs(length / static_cast<double>(chip.size()) - 1) < 0.03,
                 qPrintable(QStringLiteral("heard %1 samples of %2").arg(length).arg(chip.size())));
        // The best alignment of what was heard with what was played; the
        // recording may begin a few milliseconds into the sound.
        const auto n = static_cast<std::ptrdiff_t>(chip.size());
        const auto m = static_cast<std::ptrdiff_t>(heard.size());
        double best = -1;
        // A negative lag stands for a recording that begins after the sound did, here by up to 400
        // samples or 25 ms; i then starts at -lag so that lag + i is never below 0. At the other
        // end lag + n <= m keeps the index inside the recording.
        for (std::ptrdiff_t lag = -n / 20; lag + n <= m; ++lag) {
            double xy = 0, xx = 0, yy = 0;
            for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(0, -lag); i < n; ++i) {
                const double x = chip[static_cast<std::size_t>(i)] * 256.0;
                const double y = heard[static_cast<std::size_t>(lag + i)];
                xy += x * y;
                xx += x * x;
                yy += y * y;
            }
            // A stretch of pure silence has yy = 0 and would divide by zero, so it is passed over.
            // The quotient does not depend on loudness, and best starts at -1, so a recording
            // without any match fails the check.
            if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
        }
        QVERIFY2(best > 0.9, qPrintable(QStringLiteral("correlation %1").arg(best)));
        qInfo("heard %.0f samples of %zu, correlation %.4f", length, chip.size(), best);
    }

    // The server dies during a play and between plays: nothing crashes, the
    // buttons grey out with the reason in view, and come back with the server.
    void survivesTheServerGoingAway() {
        if (qEnvironmentVariableIsEmpty("ZOVIRAVA_PULSE_TEST"))
            QSKIP("needs the null-sink server of scripts/with-pulse.sh");
        // The variable holds the command itself. execute() waits for it and returns a negative
        // number when it cannot be started or crashes, so only a clean exit code of 0 counts as
        // done.
        const auto run = [](const char* variable) {
            return QProcess::execute(qEnvironmentVariable(variable), {}) == 0;
        };
        TListeningPanel panel;
        panel.resize(800, 300);
        panel.show();
        // Long enough to be playing still when the server goes.
        std::vector<std::int32_t> tone;
        // Twenty times half a second makes 10 seconds, far more than the 300 ms waited before the
        // server is stopped.
        for (int round = 0; round < 20; ++round) {
            const std::vector<std::int32_t> chip = ChipTone();
            tone.insert(tone.end(), chip.begin(), chip.end());
        }
        const auto source = MakeWaveSignal(tone, 1, kRate, 128);
        panel.SetSource(source);
        panel.SetResult(source, nullptr, {});
        const auto offWithReason = [&] {
            return !panel.PlaySource->isEnabled() && !panel.PlayResult->isEnabled() &&
                   panel.OutputNote->isVisible() && !panel.OutputNote->text().isEmpty();
        };
        const auto backOn = [&] {
            return panel.PlaySource->isEnabled() && panel.PlayResult->isEnabled() && !panel.OutputNote->isVisible();
        };
        QVERIFY(backOn());

        // The third round stops the server during a play once more, after the panel has already
        // recovered twice.
        for (const bool duringPlay : {true, false, true}) {
            if (duringPlay) {
                QTest::mouseClick(panel.PlayResult, Qt::LeftButton);
                QVERIFY(panel.IsPlaying());
                QTest::qWait(300);
            }
            QVERIFY(run("ZOVIRAVA_PULSE_STOP"));
            if (!duringPlay) {
                // A press on a button that still looks ready finds no output.
                QTest::mouseClick(panel.PlaySource, Qt::LeftButton);
                QTest::mouseClick(panel.PlaySource, Qt::LeftButton);
            }
            // The loss reaches the panel through the event loop, so the state is polled and not
            // checked at once.
            QTRY_VERIFY_WITH_TIMEOUT(offWithReason(), 10000);
            QVERIFY(!panel.IsPlaying());
            panel.Play(TListeningPanel::TLane::Source); // the space bar's way in
            QVERIFY(!panel.IsPlaying());
            QVERIFY(run("ZOVIRAVA_PULSE_START"));
            QTRY_VERIFY_WITH_TIMEOUT(backOn(), 20000);
            // A new spy for the play after the restart, so positions of an earlier play cannot
            // count. The number is tested before last() is called, which needs a non-empty list.
            QSignalSpy positions(panel.SoundPlayer(), &TSoundPlayer::PositionChanged);
            QTest::mouseClick(panel.PlaySource, Qt::LeftButton);
            QVERIFY(panel.IsPlaying());
            QTRY_VERIFY_WITH_TIMEOUT(positions.count() >= 3 && positions.last().at(0).toLongLong() > 0, 5000);
            panel.StopPlayback();
        }
    }

    // A setting changes while "B: Chip" plays: the entry is coded anew and
    // playing goes on from where it was, in the new result; pressing a
    // button meanwhile is the user's choice and nothing resumes by itself.
    void playingGoesOnAfterASettingChanges() {
        if (qEnvironmentVariableIsEmpty("ZOVIRAVA_PULSE_TEST"))
            QSKIP("needs the null-sink server of scripts/with-pulse.sh");
        TTempDir dir;
        std::vector<std::int16_t> tone(static_cast<std::size_t>(kRate) * 3);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * M_PI * 440.0 * double(i) / kRate)));
        WriteBytes(dir.File("tone.wav"), MakeWave16(1, kRate, tone));
        TListeningRequest request;
        request.EntryId = 1;
        request.Job.SourcePath = dir.File("tone.wav");
        request.Job.SourceName = "tone.wav";
        request.Job.Format = TOutputFormat::Adpcm;
        request.Job.Resolution = 8;
        request.Job.Mode = TCodingMode::Normal;
        TListeningPanel panel;
        panel.resize(800, 300);
        panel.show();
        // The request is captured by reference: a change to request.Job followed by Refresh() is
        // what the controller sees as a changed setting.
        TListeningController controller(&panel, [&] { return request; });
        controller.Refresh();
        QTRY_VERIFY_WITH_TIMEOUT(panel.View()->Result() != nullptr, 20000);

        for (const bool pressMeanwhile : {false, true}) {
            // Serves as context for the connections below, which capture variables of this pass;
            // they end with it, so the next pass begins without them.
            QObject listener;
            std::vector<qint64> heard; // positions in order
            std::size_t stoppedAt = 0; // heard's size when playing stopped
            connect(panel.SoundPlayer(), &TSoundPlayer::PositionChanged, &listener,
                    [&](qint64 frame) { heard.push_back(frame); });
            connect(panel.SoundPlayer(), &TSoundPlayer::Finished, &listener, [&] {
                // Only the first stop is marked. stoppedAt stays 0 until then, and afterwards
                // heard[stoppedAt] is the first position reported after playing went on.
                if (stoppedAt > 0) return;
                stoppedAt = heard.size();
                // On the loop's next turn, while the new result is made.
                if (pressMeanwhile)
                    QTimer::singleShot(0, &listener, [&] { QTest::mouseClick(panel.PlaySource, Qt::LeftButton); });
            });
            panel.View()->SetPlayStart(0);
            QTest::mouseClick(panel.PlayResult, Qt::LeftButton);
            QVERIFY(panel.IsPlaying());
            // Waits until playing is past 8000 frames, half a second in, so that going on and
            // starting over give clearly different positions.
            QTRY_VERIFY_WITH_TIMEOUT(!heard.empty() && heard.back() > kRate / 2, 5000);
            const auto before = panel.View()->Result();
            // Switches between the two modes, so both passes bring a real change: Normal to Fast
            // in the first, Fast to Normal in the second.
            request.Job.Mode = request.Job.Mode == TCodingMode::Normal ? TCodingMode::Fast : TCodingMode::Normal;
            controller.Refresh();
            QTRY_VERIFY_WITH_TIMEOUT(stoppedAt > 0, 5000);
            // Asks for a result as well as for a different one, since the lane may be empty while
            // coding and null would differ from the old result too.
            QTRY_VERIFY_WITH_TIMEOUT(panel.View()->Result() && panel.View()->Result() != before, 20000);
            if (pressMeanwhile) {
                QVERIFY(panel.PlaySource->isChecked());
                QVERIFY(!panel.PlayResult->isChecked());
                panel.StopPlayback();
                continue;
            }
            QVERIFY(panel.IsPlaying());
            QVERIFY(panel.PlayResult->isChecked());
            // Guards the indexing below: a position must have arrived since the stop.
            QVERIFY(heard.size() > stoppedAt);
            // Resumed where it stopped, not from the start.
            QVERIFY2(std::abs(heard[stoppedAt] - heard[stoppedAt - 1]) <= 1,
                     qPrintable(QStringLiteral("stopped at %1, resumed at %2")
                                    .arg(heard[stoppedAt - 1])
                                    .arg(heard[stoppedAt])));
            QVERIFY(heard[stoppedAt] > kRate / 2);
            panel.StopPlayback();
        }
        // The source lane is not touched by a setting that leaves the source as it is.
        QSignalSpy finished(panel.SoundPlayer(), &TSoundPlayer::Finished);
        // Now lane A plays through the same change of mode; the spy must see no stop at all, not
        // even one followed by a resume.
        QTest::mouseClick(panel.PlaySource, Qt::LeftButton);
        QVERIFY(panel.IsPlaying());
        const auto before = panel.View()->Result();
        request.Job.Mode = request.Job.Mode == TCodingMode::Normal ? TCodingMode::Fast : TCodingMode::Normal;
        controller.Refresh();
        QTRY_VERIFY_WITH_TIMEOUT(panel.View()->Result() && panel.View()->Result() != before, 20000);
        QVERIFY(panel.IsPlaying());
        QVERIFY(panel.PlaySource->isChecked());
        QCOMPARE(finished.count(), 0);
        panel.StopPlayback();
    }
};

QTEST_MAIN(TestPlayback)
#include "test_ui_playback.moc"
