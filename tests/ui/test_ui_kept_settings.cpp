// The window's settings kept between starts: written as they change, read
// back by the next window, and a remembered folder that has gone.
#include <QButtonGroup>
#include <QDir>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>

#include "UiTestSupport.h"
#include "ui/PreparationGroup.h"

// Checks that what the user sets in one window is found again by the next, with an ini file in a
// temporary folder as the only link between them. Each test hands the window a QSettings on that
// file before showing it, drives the widgets as a user would, then looks either at a second window
// or at the stored keys. The recording services stand in for dialogs and messages and are shared
// by all tests, so a test clears or presets what it relies on.
class TestKeptSettings : public QObject {
    Q_OBJECT

private:
    TRecordingServices Services;
    std::unique_ptr<TForm1> Form;
    std::unique_ptr<TTempDir> Dir;

private slots:
    // Points QStandardPaths at test locations before any window exists, so that nothing asking it
    // for a folder reaches the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { Dir = std::make_unique<TTempDir>(); }
    void cleanup() {
        // The window goes before the folder its playlist refers to. Only one test fills Form; for
        // the others the reset does nothing.
        Form.reset();
        Dir.reset();
    }

    void settingsKeptAcrossTwoWindows() {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("kept.ini"));
        // Lives to the end of the test, because a remembered folder that no longer exists is not
        // restored but replaced by the source's own.
        TTempDir destination;
        {
            TForm1 first(Services);
            first.KeepSettings(std::make_unique<QSettings>(file, QSettings::IniFormat));
            first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            ClickListBoxItem(first, QStringLiteral("9"));
            ClickRadio(first.ModeButtons->button(kModeBest));
            // The answer has to be in place before the click that asks for a folder.
            Services.PickerAnswer = QString::fromStdString(destination.Folder());
            QTest::mouseClick(first.Button1, Qt::LeftButton);
            first.File2Disable->setChecked(false);
            first.CArrayBox->setChecked(true);
            first.ListingSyntaxBox->setCurrentText(QStringLiteral("ca65"));
            // Checked in the first window too, so that a failure of the same check in the second
            // one points at storing or reading and not at the combo box.
            QCOMPARE(first.CurrentSettings().ListingSyntax, TListingSyntax::Ca65);
            first.PrepareGroup->setChecked(true);
            first.PrepareGroup->Rate->setCurrentText(QStringLiteral("16000"));
            first.PrepareGroup->Mono->setChecked(true);
            first.PrepareGroup->Normalize->setChecked(true);
            first.PrepareGroup->NormalizeLevel->setValue(-3);
            first.resize(900, 640);
            first.close();
        }
        TForm1 second(Services);
        second.KeepSettings(std::make_unique<QSettings>(file, QSettings::IniFormat));
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QCOMPARE(second.Edit1->text(), QStringLiteral("9"));
        QVERIFY(second.ModeButtons->button(kModeBest)->isChecked());
        QCOMPARE(second.Edit2->text().toStdString(), destination.Folder());
        QVERIFY(!second.CurrentSettings().FollowSourceFolder);
        QVERIFY(!second.File2Disable->isChecked() && second.OutputFile2->isEnabled());
        QVERIFY(second.CArrayBox->isChecked() && second.CurrentSettings().CArrayEnabled);
        QCOMPARE(second.ListingSyntaxBox->currentText(), QStringLiteral("ca65"));
        QCOMPARE(second.CurrentSettings().ListingSyntax, TListingSyntax::Ca65);
        const TPrepareOptions& prepare = second.CurrentSettings().Preparation;
        QVERIFY(prepare.Enabled && prepare.Mono && prepare.RateHz == 16000);
        // An absent level becomes 0, which differs from -3, so a lost setting fails the comparison
        // instead of reading an empty optional.
        QCOMPARE(prepare.NormalizeDbfs.value_or(0), -3.0);
        // Options left alone must come back empty. A stored 0 would switch them on with a level of
        // 0.
        QVERIFY(!prepare.GainDb && !prepare.TrimDbfs);
        QCOMPARE(second.size(), QSize(900, 640));
        // The preparation admits the sound-file library's formats.
        WriteBytes(Dir->File("song.flac"), {});
        // The file has no bytes, so it is listed by its name alone; the empty status shows that
        // adding it raised no complaint.
        second.AddFiles({QString::fromStdString(Dir->File("song.flac"))});
        QCOMPARE(PlaylistNames(second), QStringList{QStringLiteral("song.flac")});
        QVERIFY(second.ListView1->topLevelItem(0)->text(TForm1::kColumnStatus).isEmpty());
    }

    // A remembered folder that is gone: said at start, and the outputs go
    // beside each source instead of the run failing at its first file.
    void rememberedDestinationThatIsGone() {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("kept.ini"));
        // Only the name is made; no folder is ever created under it.
        const QString gone = QString::fromStdString(Dir->File("gone")) + QDir::separator();
        {
            // The block ends the store's life, which writes the keys out before the window opens
            // the same file.
            QSettings store(file, QSettings::IniFormat);
            store.setValue("Conversion/Destination", gone);
            store.setValue("Conversion/FollowSourceFolder", false);
        }
        Form = std::make_unique<TForm1>(Services);
        TForm1& form = *Form;
        form.KeepSettings(std::make_unique<QSettings>(file, QSettings::IniFormat));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.StatusPanel1->text().contains(gone));
        QVERIFY(form.CurrentSettings().FollowSourceFolder && form.BesideSourceBox->isChecked());
        WriteBytes(Dir->File("a.wav"), MakeWave16(1, 8000, std::vector<std::int16_t>(300, 1000)));
        form.AddToPlaylist("a.wav", Dir->File("a.wav"));
        // What was said at start is dropped here, so the check below covers the run alone.
        Services.Messages.clear();
        QVERIFY(StartAndWait(form));
        QVERIFY(Services.Messages.isEmpty());
        QVERIFY(std::filesystem::exists(Dir->File("a_8N.adp")));
    }

    // A window that never closes cleanly (a crash, a killed session) still
    // leaves its settings behind.
    void settingsWrittenWhenTheyChange() {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("kept.ini"));
        TForm1 form(Services);
        form.KeepSettings(std::make_unique<QSettings>(file, QSettings::IniFormat));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A new QSettings for each look. A key not yet written gives an invalid value, which reads
        // as 0, false or empty, and the QTRY checks repeat the look while the event loop runs, so
        // a slightly delayed write passes.
        const auto stored = [&](const char* key) { return QSettings(file, QSettings::IniFormat).value(key); };
        ClickTab(form, 1);
        ClickRadio(form.ModeButtons->button(kModeBest));
        QTRY_COMPARE(stored("Conversion/Mode").toInt(), int(kModeBest));
        form.CArrayBox->setChecked(true);
        QTRY_VERIFY(stored("Conversion/CArray").toBool());
        form.PrepareGroup->setChecked(true);
        QTRY_VERIFY(stored("Preparation/Enabled").toBool());
        form.Edit2->setFocus();
        QTest::keyClicks(form.Edit2, QStringLiteral("x"));
        QTRY_VERIFY(stored("Conversion/Destination").toString().endsWith(QLatin1Char('x')));
        // Looked at once, without a retry: the flag has to be right by the time the typed
        // destination is stored.
        QVERIFY(!stored("Conversion/FollowSourceFolder").toBool());
    }
};

QTEST_MAIN(TestKeptSettings)
#include "test_ui_kept_settings.moc"
