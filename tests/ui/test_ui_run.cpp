// "Start": a whole run driven from the window.
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "UiTestSupport.h"
#include "ui/ListeningController.h"
#include "ui/ListeningPanel.h"
#include "ui/PreparationGroup.h"

// Drives whole conversion runs through a shown window with mouse clicks and key presses, then
// checks the files on disk, the playlist rows, the status bar and the messages recorded. The
// services and the two temporary folders are made anew before each test, and a helper builds the
// form on them; most tests then call StartAndWait and look at what is left. The sources folder
// holds the input waves and, unless an output folder was typed, the results as well. Tests that
// must act in the middle of a conversion use the long entry or a timer queued before the click.
class TestRun : public QObject {
    Q_OBJECT

private:
    // Declared before Form, so it is destroyed after it: the form is built on these services and
    // must not outlive them.
    TRecordingServices Services;
    std::unique_ptr<TForm1> Form;
    std::unique_ptr<TTempDir> Sources;
    // Used only where a test types an output folder; elsewhere the results land in Sources.
    std::unique_ptr<TTempDir> Outputs;

    // Writes one small wave per name and adds it to the playlist in the given order, so
    // topLevelItem(i) is names[i]. The new form replaces the old one in Form, so references from
    // an earlier call, and row pointers taken from them, are dead afterwards.
    TForm1& FormWithEntries(const std::vector<std::string>& names) {
        Form = ShownForm(Services);
        for (const std::string& name : names) {
            WriteTestWave(Sources->File(name), 300);
            Form->AddToPlaylist(name, Sources->File(name));
        }
        ClickTab(*Form, 1);
        return *Form;
    }

    // Long enough that converting it takes many turns of the event loop.
    TForm1& FormWithLongEntry(const std::vector<std::string>& more = {}) {
        Form = ShownForm(Services);
        WriteTestWave(Sources->File("long.wav"), 3000000);
        Form->AddToPlaylist("long.wav", Sources->File("long.wav"));
        for (const std::string& name : more) {
            WriteTestWave(Sources->File(name), 300);
            Form->AddToPlaylist(name, Sources->File(name));
        }
        ClickTab(*Form, 1);
        return *Form;
    }

private slots:
    // Qt Test calls this before every test function and every data row, so messages, answers and
    // files of one case cannot leak into the next.
    void init() {
        Services = TRecordingServices();
        Sources = std::make_unique<TTempDir>();
        Outputs = std::make_unique<TTempDir>();
    }
    // Runs after a failed check too, since QVERIFY merely returns from the test. The form goes
    // first, while the folders its entries point into still exist.
    void cleanup() {
        Form.reset();
        Sources.reset();
        Outputs.reset();
    }

    // "two" appears in no row because the test unchecks it. The names stand in alphabetical order
    // (".adp" before ".asm", ".asm" before ".pcm") because the whole list is compared with the
    // folder listing, which also catches a surplus file.
    void startConvertsCheckedEntries_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("lastBinary");
        QTest::newRow("ADPCM 8") << 1 << "8" << QStringList{"one_8N.adp", "one_8N.asm", "three_8N.adp", "three_8N.asm"}
                                 << "three_8N.adp";
        QTest::newRow("ADPCM 9") << 1 << "9" << QStringList{"one_9N.adp", "one_9N.asm", "three_9N.adp", "three_9N.asm"}
                                 << "three_9N.adp";
        QTest::newRow("PCM 8") << 0 << "8" << QStringList{"one_8P.asm", "one_8P.pcm", "three_8P.asm", "three_8P.pcm"}
                               << "three_8P.pcm";
    }

    void startConvertsCheckedEntries() {
        QFETCH(int, format);
        QFETCH(QString, resolution);
        QFETCH(QStringList, written);
        QFETCH(QString, lastBinary);
        TForm1& form = FormWithEntries({"one.wav", "two.wav", "three.wav"});
        form.ListView1->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        ClickListBoxItem(form, resolution);
        if (format != form.ComboBox1->currentIndex()) PickFormat(form, format);
        // A folder typed by hand: the run writes there, not beside the sources.
        form.Edit2->clear();
        // Typed as key events rather than set with setText(), so the field sees an edit by the
        // user.
        form.Edit2->setFocus();
        QTest::keyClicks(form.Edit2, QString::fromStdString(Outputs->Path().string()));
        // Starts on the first entry, so that finding "three.wav" selected at the end shows that
        // the run moved the selection.
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));

        // Between two files the window works, with only "Start" disabled.
        QList<bool> startEnabled;
        // A timer of 0 ms fires whenever the event loop has nothing else pending, so it samples
        // the button in the turns the run leaves free.
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] { startEnabled << form.Button2->isEnabled(); });
        // Stops the sampling at the moment the run ends; a later sample could see "Start" enabled
        // again and spoil the check for true.
        connect(&form.RunControl(), &TRunController::RunFinished, &probe, &QTimer::stop);
        probe.start(0);
        QVERIFY(StartAndWait(form));
        probe.stop();

        QStringList files;
        for (const std::string& name : Outputs->List()) files << QString::fromStdString(name);
        QCOMPARE(files, written);
        // Without this the next check would also pass if the probe had never fired, that is, if
        // the window had been blocked throughout.
        QVERIFY(!startEnabled.isEmpty());
        QVERIFY(!startEnabled.contains(true));
        QVERIFY(form.Button2->isEnabled());
        QCOMPARE(SelectedName(form), QStringLiteral("three.wav"));
        QCOMPARE(form.StatusPanel1->text(), QStringLiteral("Sound Format: PCM WAVE"));
        QCOMPARE(form.Edit2->text().toStdString(), Outputs->Folder());
        QCOMPARE(form.Edit3->text(), lastBinary);
        QVERIFY(Services.Messages.isEmpty());
        if (format == 1) QCOMPARE(form.CGauge1->Progress(), 100);
    }

    // With no folder typed, the results go beside the source, and the folder field ends up showing
    // that place.
    void startFollowsSourceFolders() {
        TForm1& form = FormWithEntries({"near.wav"});
        QVERIFY(StartAndWait(form));
        QVERIFY(FileExists(Sources->File("near_8N.adp")));
        QVERIFY(FileExists(Sources->File("near_8N.asm")));
        QVERIFY(!FileExists(Sources->File("near_8N.wav"))); // preview off at start
        QCOMPARE(form.Edit2->text().toStdString(), Sources->Folder());
    }

    void startWithPreviewWritesIt() {
        TForm1& form = FormWithEntries({"voice.wav"});
        // One click turns the preview on, as it is off in a fresh form.
        QTest::mouseClick(form.File2Disable, Qt::LeftButton);
        QVERIFY(StartAndWait(form));
        const std::vector<std::uint8_t> preview = ReadBytes(Sources->File("voice_8N.wav"));
        // A plain PCM wave header takes 44 bytes (12 for RIFF, 24 for the format chunk, 8 for the
        // data chunk's head), so anything longer carries samples.
        QVERIFY(preview.size() > 44);
        QCOMPARE(std::string(preview.begin(), preview.begin() + 4), std::string("RIFF"));
    }

    // With nothing to convert, the click must still come to an end: one message, no output folder
    // filled in, and "Start" usable again.
    void startWithEmptyPlaylist() {
        TForm1& form = FormWithEntries({});
        QVERIFY(StartAndWait(form));
        QCOMPARE(Services.Messages, QStringList{"Please Drag a sound file to the \"File List\"."});
        QVERIFY(form.Edit2->text().isEmpty());
        QVERIFY(form.Button2->isEnabled());
    }

    void deleteDuringRunIsSafe() {
        TForm1& form = FormWithEntries({"a.wav", "b.wav", "c.wav"});
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
        // While the first file waits for its turn the user deletes the second entry.
        bool deleted = false;
        // Queued before the click on "Start", so it runs as soon as StartAndWait lets the event
        // loop turn. The flag proves that it really ran before the results are judged.
        QTimer::singleShot(0, this, [&] {
            form.ListView1->setCurrentItem(form.ListView1->topLevelItem(1));
            form.ListView1->setFocus();
            QTest::keyClick(form.ListView1, Qt::Key_Delete);
            deleted = true;
        });
        QVERIFY(StartAndWait(form));
        QVERIFY(deleted);
        // Deleting "b.wav" moves "c.wav" from row 2 to row 1. The run has to find it all the same,
        // and must neither skip it nor convert the deleted entry.
        QCOMPARE(PlaylistNames(form), (QStringList{"a.wav", "c.wav"}));
        QVERIFY(FileExists(Sources->File("a_8N.adp")));
        QVERIFY(!FileExists(Sources->File("b_8N.adp")));
        QVERIFY(FileExists(Sources->File("c_8N.adp")));
        QCOMPARE(SelectedName(form), QStringLiteral("c.wav"));
    }

    // What the rows and the status bar show never outlives what it was
    // about: a run's statuses go when the settings change, the summary and
    // the description go with the playlist, and a stopped run leaves no
    // gauge part-way.
    void nothingStaleIsShown() {
        TForm1& form = FormWithEntries({"a.wav", "b.wav"});
        QVERIFY(StartAndWait(form));
        // The row is kept across the format change, so the checks below see the same item lose its
        // texts rather than a new, empty one.
        QTreeWidgetItem* row = form.ListView1->topLevelItem(0);
        QCOMPARE(row->text(TForm1::kColumnStatus), QStringLiteral("converted"));
        QVERIFY(!row->text(TForm1::kColumnSnr).isEmpty());
        PickFormat(form, kFormatPcm);
        QCOMPARE(row->text(TForm1::kColumnStatus), QString());
        QCOMPARE(row->text(TForm1::kColumnSnr), QString());
        QVERIFY(!form.StatusOfEntry(form.CurrentPlaylist().Entries[0].Id));
        QVERIFY(!form.StatusPanel3->text().isEmpty()); // the summary of the run stays until the playlist goes

        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(1));
        QVERIFY(!form.StatusPanel1->text().isEmpty());
        form.ListView1->setFocus();
        QTest::keyClick(form.ListView1, Qt::Key_Delete); // the described entry
        QCOMPARE(form.StatusPanel1->text(), QString());
        form.ClearAction->trigger();
        QCOMPARE(form.StatusPanel3->text(), QString());

        // This replaces Form: "form" and "row" above must not be used from here on.
        TForm1& longer = FormWithLongEntry();
        QSignalSpy finished(&longer.RunControl(), &TRunController::RunFinished);
        QTest::mouseClick(longer.Button2, Qt::LeftButton);
        // Waits for the gauge to leave 0; otherwise the final check for 0 would prove nothing
        // about the stop.
        QVERIFY(QTest::qWaitFor([&] { return longer.CGauge1->Progress() > 0; }, 20000));
        QTest::mouseClick(longer.StopButton, Qt::LeftButton);
        // wait() only counts signals that arrive after it is called. If the run has already
        // finished, the spy is not empty and waiting would just time out.
        QVERIFY(!finished.isEmpty() || finished.wait(20000));
        QCOMPARE(longer.CGauge1->Progress(), 0);
    }

    void windowKeepsWorkingWhileAFileConverts() {
        TForm1& form = FormWithLongEntry();
        QElapsedTimer clock;
        qint64 last = 0, worst = 0;
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            const qint64 now = clock.elapsed();
            // Keeps the longest gap between two ticks. The clock starts right before the timer, so
            // the first gap is measured from the start of the run.
            worst = std::max(worst, now - last);
            last = now;
            ++ticks;
        });
        QSignalSpy progress(&form.RunControl(), &TRunController::Progress);
        clock.start();
        timer.start(10);
        QVERIFY(StartAndWait(form));
        timer.stop();
        const qint64 elapsed = clock.elapsed();
        QVERIFY(progress.count() > 50); // the gauge heard of the file while it was coded
        // Coded on the window's thread, the loop would stand still for about the
        // whole run. Measured against the run's length, so that a busy machine
        // (or a sanitizer build) delaying single ticks does not count as that.
        QVERIFY2(ticks >= std::max<qint64>(5, elapsed / 50),
                 qPrintable(QString("%1 ticks in %2 ms").arg(ticks).arg(elapsed)));
        // For 3000 ms the longest gap must stay under 1000 ms; for 200 ms the limit is 100 ms,
        // since a third would be only 66.
        QVERIFY2(worst < std::max<qint64>(100, elapsed / 3),
                 qPrintable(QString("the loop stood still for %1 ms of %2 ms").arg(worst).arg(elapsed)));
        QVERIFY(FileExists(Sources->File("long_8N.adp")));
    }

    void stopAbandonsTheFileAndStartsNoOther() {
        TForm1& form = FormWithLongEntry({"next.wav"});
        const std::vector<std::uint8_t> earlier = {'o', 'l', 'd'};
        // An earlier result under the name the run will write: after the stop it must still be
        // there byte for byte.
        WriteBytes(Sources->File("long_8N.adp"), earlier);
        bool stopped = false;
        connect(&form.RunControl(), &TRunController::Progress, this, [&](int percent) {
            // Progress may be signalled again after the click, so the flag lets only the first
            // report of 1 percent or more press "Stop". It is set before the click, in case the
            // click brings another report.
            if (stopped || percent < 1) return;
            stopped = true;
            QVERIFY(form.StopButton->isEnabled());
            QTest::mouseClick(form.StopButton, Qt::LeftButton);
        });
        QVERIFY(StartAndWait(form));
        QVERIFY(stopped);
        // The full listing shows that no partial or temporary file stayed behind and that
        // "next.wav" was not converted.
        QCOMPARE(Sources->List(), (std::vector<std::string>{"long.wav", "long_8N.adp", "next.wav"}));
        QVERIFY(ReadBytes(Sources->File("long_8N.adp")) == earlier);
        QVERIFY(form.Button2->isEnabled());
        QVERIFY(!form.StopButton->isEnabled());
        QVERIFY(Services.Messages.isEmpty());
    }

    void closingDuringARunStopsIt() {
        TForm1& form = FormWithLongEntry({"next.wav"});
        bool closed = false;
        connect(&form.RunControl(), &TRunController::Progress, this, [&](int percent) {
            if (closed || percent < 1) return;
            closed = true;
            // close() only closes the window; the object still belongs to Form, so the handler can
            // go on and look at the folder as soon as the call returns.
            form.close();
            // The window waits for the worker: nothing of the file is left.
            QCOMPARE(Sources->List(), (std::vector<std::string>{"long.wav", "next.wav"}));
        });
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(closed, 30000);
        // Gives late events a chance to write something or to start "next.wav" before the folder
        // is looked at again.
        QTest::qWait(50);
        QCOMPARE(Sources->List(), (std::vector<std::string>{"long.wav", "next.wav"}));
    }

    // "tone.wav" and the headerless "tone.sam" both write "tone_8N.*": Start
    // names both and the user goes on (the later wins) or cancels (nothing
    // is written).
    void entriesSharingOutputsAreNamedBeforeTheRun() {
        // init() runs only once for this function, so each pass of the loop renews the form, the
        // services and the sources itself.
        for (const bool goOn : {false, true}) {
            Form.reset(); // before its services and sources go
            Services = TRecordingServices();
            Services.GoOnAnswer = goOn;
            Sources = std::make_unique<TTempDir>();
            TForm1& form = FormWithEntries({"tone.wav", "other.wav"});
            WriteBytes(Sources->File("tone.sam"), std::vector<std::uint8_t>(4000, 0x90));
            form.AddToPlaylist("tone.sam", Sources->File("tone.sam"));
            QSignalSpy finished(&form.RunControl(), &TRunController::RunFinished);
            QTest::mouseClick(form.Button2, Qt::LeftButton);
            // The question is put while the click is being handled, so it is already recorded
            // here, whether or not a run follows.
            QCOMPARE(Services.Questions.size(), 1);
            const QString question = Services.Questions.first();
            // Both paths are expected in playlist order, the earlier entry first.
            QVERIFY2(question.contains(QString::fromStdString("\"" + Sources->File("tone.wav") + "\" and \"" +
                                                              Sources->File("tone.sam") + "\"")),
                     qPrintable(question));
            QVERIFY(!question.contains(QStringLiteral("other.wav")));
            if (!goOn) {
                QVERIFY(!form.RunControl().IsRunning());
                QVERIFY(form.Button2->isEnabled());
                QCOMPARE(Sources->List(), (std::vector<std::string>{"other.wav", "tone.sam", "tone.wav"}));
                continue;
            }
            QVERIFY(!finished.isEmpty() || finished.wait(30000));
            QVERIFY(FileExists(Sources->File("other_8N.adp")));
            QVERIFY(FileExists(Sources->File("tone_8N.adp")));
            // Converted from the later entry: 4000 samples in, about 2000 bytes out.
            QVERIFY(ReadBytes(Sources->File("tone_8N.adp")).size() > 1500);
        }
    }

    // The panel's result stands through a run that changed no setting: the
    // same lanes, nothing computed again.
    void aRunLeavesThePanelsResultAlone() {
        TForm1& form = FormWithEntries({"heard.wav"});
        // The panel computes its first result by itself. The test waits until that one is shown
        // and nothing is under way, so that later activity could only come from the run.
        QVERIFY(QTest::qWaitFor(
            [&] { return form.ListeningPanel1->View()->Result() != nullptr && !form.Listening().Busy(); }, 20000));
        const auto result = form.ListeningPanel1->View()->Result();
        QSignalSpy shown(&form.Listening(), &TListeningController::ResultShown);
        QVERIFY(StartAndWait(form));
        QVERIFY(FileExists(Sources->File("heard_8N.adp")));
        // Leaves time for a delayed recomputation to show itself before the counts are checked.
        QTest::qWait(300);
        QVERIFY(!form.Listening().Busy());
        QCOMPARE(shown.count(), 0);
        // Compares the pointers, so an equal result computed anew would fail as well.
        QCOMPARE(form.ListeningPanel1->View()->Result(), result);
    }

    // A conversion that goes through with a loss worth saying: the row says
    // so in its status and tooltip, and the run's summary counts it.
    void warningsOfAConversionAreShown() {
        TForm1& form = FormWithEntries({"plain.wav"});
        // A float wave with samples beyond full scale: the preparation clips them and says how many.
        const std::vector<float> samples = {1000.0f, -1000.0f, 0.25f, 0.5f, -0.5f, 1.5f, 0.0f, 0.1f};
        std::vector<std::uint8_t> wave;
        // Appends the low bytes first, as RIFF wants them: put(8000, 4) gives 40 1F 00 00 in hex.
        const auto put = [&](std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) wave.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        };
        const auto tag = [&](const char* text) {
            for (int i = 0; i < 4; ++i) wave.push_back(static_cast<std::uint8_t>(text[i]));
        };
        const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 4);
        // Eight samples of 4 bytes make 32 data bytes, so the RIFF size is 68. In the format chunk
        // of 16 bytes, 3 means IEEE float and 1 is the channel count.
        tag("RIFF"), put(36 + dataBytes, 4), tag("WAVE"), tag("fmt "), put(16, 4), put(3, 2), put(1, 2);
        // 8000 samples a second at 4 bytes each give 32000 bytes a second; then come the 4 bytes
        // per frame and the 32 bits per sample.
        put(8000, 4), put(32000, 4), put(4, 2), put(32, 2), tag("data"), put(dataBytes, 4);
        for (const float sample : samples) {
            std::uint32_t bits = 0;
            // Copies the bit pattern; a cast to an integer would turn 0.25 into 0.
            std::memcpy(&bits, &sample, 4);
            put(bits, 4);
        }
        WriteBytes(Sources->File("loud.wav"), wave);
        // The clipping is done by the preparation, so it has to be on before the run.
        form.PrepareGroup->setChecked(true);
        QVERIFY(form.CurrentSettings().Preparation.Enabled);
        form.AddToPlaylist("loud.wav", Sources->File("loud.wav"));
        QVERIFY(StartAndWait(form));
        QVERIFY(FileExists(Sources->File("loud_8N.adp")));
        const TEntryStatus* loud = form.StatusOfEntry(form.CurrentPlaylist().Entries[1].Id);
        QVERIFY(loud);
        QCOMPARE(loud->State, TEntryState::Converted);
        const QString warning = QString::fromStdString("\"" + Sources->File("loud.wav") +
                                                       "\": 3 samples lay beyond full scale and were clipped");
        QTreeWidgetItem* row = form.ListView1->topLevelItem(1);
        QCOMPARE(row->text(TForm1::kColumnStatus), QStringLiteral("converted, with a warning"));
        QVERIFY2(row->toolTip(TForm1::kColumnStatus).contains(warning), qPrintable(row->toolTip(TForm1::kColumnStatus)));
        // The entry without a loss keeps the plain status, so the warning belongs to its own row
        // and not to the run as a whole.
        QCOMPARE(form.ListView1->topLevelItem(0)->text(TForm1::kColumnStatus), QStringLiteral("converted"));
        // A warning does not make a failure: "loud.wav" is among the 2 converted and is counted
        // once more in the brackets.
        QCOMPARE(form.StatusPanel3->text(), QStringLiteral("2 converted (1 with warnings), 0 failed"));
        QVERIFY(form.StatusPanel3->toolTip().contains(warning));
        QVERIFY(Services.Messages.isEmpty());
    }
};

// Supplies main(), which creates the application object and runs the private slots as tests. As
// the Q_OBJECT class is defined in a .cpp file, its generated moc code has to be included below.
QTEST_MAIN(TestRun)
#include "test_ui_run.moc"
