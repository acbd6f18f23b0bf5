// The window around the listening panel: what it feeds the panel, the
// playlist's figures before and after a run, the kept settings and the keys.
#include <QButtonGroup>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>

#include "UiTestSupport.h"
#include "core/ConvertFile.h"
#include "core/OutputNaming.h"
#include "core/SignalStats.h"
#include "core/EntryFigures.h"
#include "ui/ListeningController.h"
#include "ui/ListeningPanel.h"
#include "ui/PreparationGroup.h"
#include "ui/SetDialogs.h"

namespace {

std::vector<std::int16_t> Tone(std::size_t count) {
    std::vector<std::int16_t> tone(count);
    for (std::size_t i = 0; i < count; ++i)
        tone[i] = static_cast<std::int16_t>(std::lround(12000 * std::sin(i * 0.07) + 9000 * std::sin(i * 0.31)));
    return tone;
}

bool WaitForResult(TForm1& form, int timeoutMs = 30000) {
    return QTest::qWaitFor(
        [&] { return form.ListeningPanel1->View()->Result() != nullptr && !form.Listening().Busy(); }, timeoutMs);
}

} // namespace

class TestWindowListening : public QObject {
    Q_OBJECT

private:
    TRecordingServices Services;
    std::unique_ptr<TForm1> Form;
    std::unique_ptr<TTempDir> Dir;

    TForm1& FormWith(const std::vector<std::pair<std::string, std::size_t>>& files) {
        Form = ShownForm(Services);
        for (const auto& [name, count] : files) {
            WriteBytes(Dir->File(name), MakeWave16(1, 8000, Tone(count)));
            Form->AddToPlaylist(name, Dir->File(name));
        }
        return *Form;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { Dir = std::make_unique<TTempDir>(); }
    void cleanup() {
        Form.reset();
        Dir.reset();
    }

    // The panel shows the selected entry coded with the current settings and
    // the command line's report figures for it.
    void panelFollowsSelectionAndSettings() {
        TForm1& form = FormWith({{"a.wav", 5000}, {"b.wav", 3000}});
        QVERIFY(WaitForResult(form));
        QCOMPARE(form.ListeningPanel1->View()->Source()->Frames(), std::size_t(3000)); // b.wav, added last
        QCOMPARE(form.ListeningPanel1->View()->Source()->FullScale, 128);

        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
        QVERIFY(WaitForResult(form));
        QCOMPARE(form.ListeningPanel1->View()->Source()->Frames(), std::size_t(5000));
        const QString normal = form.ListeningPanel1->Figures->text();

        const QString cli = qEnvironmentVariable("ZOVIRAVA_CLI");
        if (!cli.isEmpty()) {
            QTemporaryDir out;
            QProcess run;
            run.start(cli, {QStringLiteral("convert"), QStringLiteral("--report"), QStringLiteral("--no-listing"),
                            QStringLiteral("-q"), QStringLiteral("--output-dir"), out.path(),
                            QString::fromStdString(Dir->File("a.wav"))});
            QVERIFY(run.waitForFinished(30000));
            QCOMPARE(run.exitCode(), 0);
            const QString report = QString::fromUtf8(run.readAllStandardOutput()).trimmed();
            const QString stats = normal.section(QStringLiteral(" \u00b7 "), 0, 0);
            // The report's worst-stretch and weighted figures follow the ones the panel shows.
            const QString whole = report.section(QStringLiteral("; worst 20 ms "), 0, 0);
            QVERIFY2(whole.endsWith(stats), qPrintable(report + QStringLiteral(" | ") + normal));
            const auto adp = QDir(out.path()).entryInfoList({QStringLiteral("*.adp")});
            QCOMPARE(adp.size(), 1);
            QVERIFY2(normal.contains(QStringLiteral(" %1 bytes ").arg(adp.first().size())), qPrintable(normal));
        }

        // Each setting that changes what the chip plays gives a new result.
        ClickRadio(form.ModeButtons->button(kModeFast));
        QVERIFY(WaitForResult(form));
        const QString fast = form.ListeningPanel1->Figures->text();
        QVERIFY(fast != normal);
        ClickListBoxItem(form, QStringLiteral("9"));
        QVERIFY(WaitForResult(form));
        QCOMPARE(form.ListeningPanel1->View()->Source()->FullScale, 32768);
        PickFormat(form, kFormatPcm);
        QVERIFY(WaitForResult(form));
        // "PCM File" keeps "9": a 16-bit wave of 44 + 2N bytes.
        QVERIFY2(form.ListeningPanel1->Figures->text().contains(QStringLiteral(" 10044 bytes ")),
                 qPrintable(form.ListeningPanel1->Figures->text()));
        ClickListBoxItem(form, QStringLiteral("8"));
        QVERIFY(WaitForResult(form));
        // At 8 bits the source's own 8-bit samples, N + 3 bytes.
        QVERIFY2(form.ListeningPanel1->Figures->text().startsWith(QStringLiteral("SNR inf dB, peak error 0")),
                 qPrintable(form.ListeningPanel1->Figures->text()));
        QVERIFY(form.ListeningPanel1->Figures->text().contains(QStringLiteral(" 5003 bytes ")));

        // The entry goes: so does the panel's content.
        form.ListView1->setFocus();
        QTest::keyClick(form.ListView1, Qt::Key_Delete);
        QVERIFY(QTest::qWaitFor([&] { return !form.ListeningPanel1->View()->Source(); }, 5000));
    }

    // An entry with settings of its own in a set is measured, played and
    // named as the build will write it, not with the window's settings.
    void panelAndNamesFollowAnEntrysOwnSettings() {
        TForm1& form = FormWith({{"explosion.wav", 4000}, {"coin.wav", 3000}});
        form.NewSetClick();
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
        Services.FillDialog = [](QDialog& dialog) {
            auto& sound = static_cast<TSoundSettingsDialog&>(dialog);
            sound.Resolution->setCurrentIndex(sound.Resolution->findData(static_cast<int>(TResolution::Bits9)));
            sound.Mode->setCurrentIndex(sound.Mode->findData(kModeBest));
        };
        form.SoundSettingsClick();
        Services.FillDialog = nullptr;
        QVERIFY(WaitForResult(form, 60000));
        const QString own = form.ListeningPanel1->Figures->text();
        QCOMPARE(QString::fromStdString(form.ShownNames().Binary), QStringLiteral("explosion_9B.adp"));
        QCOMPARE(form.Edit3->text(), QStringLiteral("explosion_9B.adp"));
        // The other entry follows the window.
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(1));
        QVERIFY(WaitForResult(form));
        QCOMPARE(form.Edit3->text(), QStringLiteral("coin_8N.adp"));

        // The same figures as the window gives with those settings of its own.
        Services.UnsavedAnswer = TWindowServices::TUnsavedAnswer::Discard;
        form.CloseSetClick();
        ClickListBoxItem(form, QStringLiteral("9"));
        ClickRadio(form.ModeButtons->button(kModeBest));
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
        QVERIFY(WaitForResult(form, 60000));
        QCOMPARE(form.ListeningPanel1->Figures->text(), own);
    }

    // "Best Mode" is slow: the panel tells its progress, and a setting
    // changed meanwhile abandons it for the new result.
    void bestModeInThePanelIsCancelledByAChange() {
        TForm1& form = FormWith({{"long.wav", 400000}});
        QVERIFY(WaitForResult(form));
        ClickRadio(form.ModeButtons->button(kModeBest));
        // Past the first percentage: the later ones reach the panel too.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QString text = form.ListeningPanel1->Computing->text();
                return text.contains(QLatin1Char('%')) && !text.endsWith(QStringLiteral(" 0%"));
            },
            10000));
        QVERIFY(!form.ListeningPanel1->View()->Result());
        ClickRadio(form.ModeButtons->button(kModeFast));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(WaitForResult(form, 20000));
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        TConversionJob job = PlanEntryJob(form.CurrentSettings(), form.CurrentPlaylist().Entries[0]);
        const TConversionResult fast = CodeInMemory(job);
        QVERIFY(form.ListeningPanel1->Figures->text().contains(QStringLiteral(" %1 bytes ").arg(fast.BinarySize)));
    }

    // Before a run: duration, format and the binary's size; after it, what
    // happened to each entry and the summary.
    void playlistShowsFiguresThenStatuses() {
        TForm1& form = FormWith(
            {{"good.wav", 4001}, {"listless.wav", 300}, {"gone.wav", 300}, {"after.wav", 300}, {"off.wav", 300}});
        QTreeWidgetItem* good = form.ListView1->topLevelItem(0);
        QCOMPARE(good->text(TForm1::kColumnDuration), QStringLiteral("0.50 s"));
        QCOMPARE(good->text(TForm1::kColumnFormat), QStringLiteral("16-bit mono 8000 Hz"));
        const std::uint64_t bound = StreamBytes(4001, TOutputFormat::Adpcm, 8);
        QCOMPARE(good->text(TForm1::kColumnSize), QStringLiteral("\u2264 %1 B").arg(bound));
        PickFormat(form, kFormatPcm);
        QCOMPARE(good->text(TForm1::kColumnSize), QStringLiteral("4004 B"));
        PickFormat(form, kFormatAdpcm);

        // A folder in the listing's place, a source gone, one unchecked.
        std::filesystem::create_directory(Dir->File("listless_8N.asm"));
        std::filesystem::remove(Dir->File("gone.wav"));
        form.ListView1->topLevelItem(4)->setCheckState(0, Qt::Unchecked);
        QVERIFY(StartAndWait(form));

        const auto status = [&](int row) { return form.ListView1->topLevelItem(row)->text(TForm1::kColumnStatus); };
        QCOMPARE(status(0), QStringLiteral("converted"));
        QCOMPARE(status(1), QStringLiteral("converted, listing not written"));
        QCOMPARE(status(2), QStringLiteral("failed"));
        const QString tip = form.ListView1->topLevelItem(2)->toolTip(TForm1::kColumnStatus);
        QVERIFY(tip.startsWith(QStringLiteral("gone.wav")));
        QVERIFY(tip.contains(Services.Messages.last()));
        QCOMPARE(status(3), QStringLiteral("not reached")); // the ADPCM run ends at a missing source
        QCOMPARE(status(4), QStringLiteral("skipped"));
        QCOMPARE(form.StatusPanel3->text(),
                 QStringLiteral("2 converted, 1 failed, 1 not reached, 1 skipped; the run ended at gone.wav"));

        const auto written = std::filesystem::file_size(Dir->File("good_8N.adp"));
        QVERIFY(written <= bound && written + 12 >= bound);
        QCOMPARE(good->text(TForm1::kColumnSize), QStringLiteral("%1 B").arg(written));
        // The SNR of the run is the one the panel's figures give.
        TConversionJob job = PlanEntryJob(form.CurrentSettings(), form.CurrentPlaylist().Entries[0]);
        const TConversionResult coded = CodeInMemory(job);
        const TSignalStats stats = CompareSignals(
            coded.WorkSamples, std::span<const std::int32_t>(coded.PlayedSamples).first(coded.WorkSamples.size()));
        QCOMPARE(good->text(TForm1::kColumnSnr),
                 QString::number(stats.SignalToNoiseDb, 'f', 2) + QStringLiteral(" dB"));
        QVERIFY(form.ListView1->topLevelItem(2)->text(TForm1::kColumnSnr).isEmpty());
    }

    // At Start the panel's work is given up and the panel says it waits;
    // after the run it follows the selection again.
    void panelPausedDuringTheRun() {
        TForm1& form = FormWith({{"long.wav", 400000}, {"short.wav", 300}});
        ClickTab(form, 1);
        ClickRadio(form.ModeButtons->button(kModeBest));
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
        QVERIFY(QTest::qWaitFor([&] { return form.Listening().Busy(); }, 5000));
        form.ListView1->topLevelItem(0)->setCheckState(0, Qt::Unchecked); // the run converts short.wav only
        QSignalSpy finished(&form.RunControl(), &TRunController::RunFinished);
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QCOMPARE(form.ListeningPanel1->Computing->text(), QStringLiteral("paused during the run"));
        QVERIFY(finished.wait(20000) || !finished.isEmpty());
        // The run selected short.wav: the panel shows it once the run is over.
        QVERIFY(WaitForResult(form));
        QCOMPARE(form.ListeningPanel1->View()->Source()->Frames(), std::size_t(300));
        QVERIFY(form.ListeningPanel1->Computing->isHidden());
    }

    // A PCM output that cannot be created fails with its message; the run
    // goes on with the next entry.
    void pcmOutputThatCannotBeCreatedFails() {
        TForm1& form = FormWith({{"blocked.wav", 300}, {"fine.wav", 300}});
        ClickTab(form, 1);
        PickFormat(form, kFormatPcm);
        std::filesystem::create_directory(Dir->File("blocked_8P.pcm"));
        Services.Messages.clear();
        QVERIFY(StartAndWait(form));
        QCOMPARE(Services.Messages, QStringList{QStringLiteral("Can't creat file \"%1\".")
                                                    .arg(QString::fromStdString(Dir->File("blocked_8P.pcm")))});
        QTreeWidgetItem* blocked = form.ListView1->topLevelItem(0);
        QCOMPARE(blocked->text(TForm1::kColumnStatus), QStringLiteral("failed"));
        QVERIFY(blocked->toolTip(TForm1::kColumnStatus).contains(Services.Messages.first()));
        QCOMPARE(form.ListView1->topLevelItem(1)->text(TForm1::kColumnStatus), QStringLiteral("converted"));
        QCOMPARE(form.StatusPanel3->text(), QStringLiteral("1 converted, 1 failed"));
    }

    // Stop ends a Best Mode run part way: nothing of the file is written.
    void stopWorksDuringBestMode() {
        TForm1& form = FormWith({{"long.wav", 400000}});
        ClickRadio(form.ModeButtons->button(kModeBest));
        QSignalSpy progress(&form.RunControl(), &TRunController::Progress);
        QSignalSpy finished(&form.RunControl(), &TRunController::RunFinished);
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return form.CGauge1->Progress() > 0; }, 20000));
        QVERIFY(form.StopButton->isEnabled());
        QTest::mouseClick(form.StopButton, Qt::LeftButton);
        QVERIFY(finished.wait(5000) || !finished.isEmpty());
        QVERIFY(!std::filesystem::exists(Dir->File("long_8B.adp")));
        QCOMPARE(form.ListView1->topLevelItem(0)->text(TForm1::kColumnStatus), QStringLiteral("stopped"));
        QCOMPARE(form.StatusPanel3->text(), QStringLiteral("0 converted, 0 failed, 1 stopped"));
    }

    // A prepared entry shows its sound as read at once, then the prepared
    // one; a mode chosen in between does not take the sound as read for the
    // source the chip is compared with.
    void preparedEntryIsSeenAsReadWhilePrepared() {
        if (!kPreparationBuilt) QSKIP("built without preparation");
        TForm1& form = FormWith({});
        WriteBytes(Dir->File("p.wav"), MakeWave16(1, 8000, Tone(200000)));
        form.PrepareGroup->setChecked(true);
        ClickRadio(form.ModeButtons->button(kModeBest));
        form.AddToPlaylist("p.wav", Dir->File("p.wav"));
        const auto source = [&] { return form.ListeningPanel1->View()->Source(); };
        QVERIFY(QTest::qWaitFor([&] { return source() != nullptr; }, 10000));
        QVERIFY(source()->AsRead);
        QVERIFY(QTest::qWaitFor([&] { return source()->Complete() || !source()->AsRead; }, 30000));
        ClickRadio(form.ModeButtons->button(kModeNormal));
        QVERIFY(WaitForResult(form));
        QVERIFY(!source()->AsRead);
        QCOMPARE(source()->Frames(), std::size_t(200000));
    }

    // Named on the command line with the preparation off: added, and marked
    // until the preparation is ticked.
    void compressedFilesOnTheCommandLineNeedPreparation() {
        TForm1& form = FormWith({});
        QStringList given;
        for (const char* name : {"a.flac", "b.ogg", "c.mp3", "d.aiff", "e.txt"}) {
            WriteBytes(Dir->File(name), {});
            given << QString::fromStdString(Dir->File(name));
        }
        form.AddFiles(given);
        QCOMPARE(PlaylistNames(form), (QStringList{"a.flac", "b.ogg", "c.mp3", "d.aiff"}));
        QCOMPARE(SelectedName(form), QStringLiteral("a.flac")); // the first one given is shown
        const auto status = [&](int row) { return form.ListView1->topLevelItem(row)->text(TForm1::kColumnStatus); };
        for (int row = 0; row < 4; ++row) QCOMPARE(status(row), QStringLiteral("needs preparation"));
        QCOMPARE(form.Edit3->text(), QStringLiteral("a._8N.adp")); // the last four characters cut
        form.PrepareGroup->setChecked(true);
        for (int row = 0; row < 4; ++row) QVERIFY(status(row).isEmpty());
        QCOMPARE(form.Edit3->text(), QStringLiteral("a_8N.adp")); // what a prepared run writes
        form.PrepareGroup->setChecked(false);
        QCOMPARE(status(0), QStringLiteral("needs preparation"));
        QCOMPARE(form.Edit3->text(), QStringLiteral("a._8N.adp"));
    }

    // Ctrl+Space plays from anywhere; the space bar stays with the control
    // that has the focus.
    void playKeyLeavesTheSpaceBarToTheControls() {
        TForm1& form = FormWith({{"a.wav", 300}});
        ClickTab(form, 1);
        form.Edit2->setFocus();
        form.Edit2->clear();
        QTest::keyClick(form.Edit2, Qt::Key_Space);
        QCOMPARE(form.Edit2->text(), QStringLiteral(" "));
        form.CArrayBox->setFocus();
        QTest::keyClick(form.CArrayBox, Qt::Key_Space);
        QVERIFY(form.CArrayBox->isChecked());
        QSignalSpy shortcut(form.PlayKey, &QShortcut::activated);
        form.ListView1->setFocus();
        QTest::keyClick(form.ListView1, Qt::Key_Space);
        QCOMPARE(shortcut.count(), 0);
        QCOMPARE(form.ListView1->topLevelItem(0)->checkState(0), Qt::Unchecked); // the row's box, as list views do
        for (QWidget* focus : {static_cast<QWidget*>(form.ListView1), static_cast<QWidget*>(form.Edit2),
                               static_cast<QWidget*>(form.CArrayBox)}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Space, Qt::ControlModifier);
        }
        QCOMPARE(shortcut.count(), 3);
        QCOMPARE(form.Edit2->text(), QStringLiteral(" "));
        // Alt+letter reaches the pages and the buttons.
        QTest::keyClick(&form, Qt::Key_E, Qt::AltModifier);
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
        QTest::keyClick(&form, Qt::Key_C, Qt::AltModifier);
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet2);
        QSignalSpy started(&form.RunControl(), &TRunController::RunFinished);
        QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
        QVERIFY(started.wait(10000) || !started.isEmpty());
        QVERIFY(form.ListeningPanel1->PlaySource->toolTip().contains(QStringLiteral("Ctrl+Space")) ||
                !form.ListeningPanel1->SoundPlayer()->Available());
    }

    void acceptedSourceNames() {
        const struct {
            const char* Name;
            bool Plain, Prepared;
        } cases[] = {{"a.wav", true, true},   {"b.SAM", true, true},  {"c.flac", false, true}, {"d.OGG", false, true},
                     {"e.opus", false, true}, {"f.mp3", false, true}, {"g.aif", false, true},  {"h.aiff", false, true},
                     {"i.txt", false, false}, {"flac", false, false}};
        for (const auto& c : cases) {
            QVERIFY2(IsAcceptedSourceFile(c.Name, false) == c.Plain, c.Name);
            QVERIFY2(IsAcceptedSourceFile(c.Name, true) == c.Prepared, c.Name);
        }
    }
};

QTEST_MAIN(TestWindowListening)
#include "test_ui_window_listening.moc"
