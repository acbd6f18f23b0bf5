// Sound sets in the window: saved, reopened and built as the command line's
// build does.
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QSignalSpy>
#include <QSettings>
#include <QTest>

#include "UiTestSupport.h"
#include "core/SoundSet.h"
#include "ui/SetBuildController.h"
#include "ui/PreparationGroup.h"
#include "ui/SetDialogs.h"

class TestSets : public QObject {
    Q_OBJECT

private:
    TRecordingServices Services;
    std::unique_ptr<TTempDir> Dir;

    std::string SetPath() const { return Dir->File("bank set.toml"); }

    // A new set of two sounds: a bank with a budget, the second sound with a
    // name and mode of its own; saved through "Save Set As".
    std::unique_ptr<TForm1> SavedSet() {
        // QVERIFY returns without a value and can't be used here, so a failure comes back as
        // nullptr; callers must check the form before using it.
        auto form = ShownForm(Services);
        if (!form) return nullptr;
        form->NewSetClick();
        for (const char* name : {"a.wav", "b.wav"}) {
            WriteTestWave(Dir->File(name), 400);
            form->AddToPlaylist(name, Dir->File(name));
        }
        // The cast is unchecked, so this callback fits the properties dialog alone and has to be
        // replaced before a dialog of another type opens.
        Services.FillDialog = [](QDialog& dialog) {
            auto& properties = static_cast<TSetPropertiesDialog&>(dialog);
            properties.Bank->setText(QStringLiteral("rom/bank.bin"));
            properties.Budget->setText(QStringLiteral("100000"));
        };
        form->SetPropertiesClick();
        // With just row 1 selected, the name and mode go to b.wav alone. reopensAsItWasSaved
        // relies on a.wav having no settings of its own.
        form->ListView1->clearSelection();
        form->ListView1->topLevelItem(1)->setSelected(true);
        Services.FillDialog = [](QDialog& dialog) {
            auto& sound = static_cast<TSoundSettingsDialog&>(dialog);
            sound.NameEdit->setText(QStringLiteral("HELLO"));
            // Looking the mode up by its stored value keeps this independent of the order of the
            // items.
            sound.Mode->setCurrentIndex(sound.Mode->findData(kModeBest));
        };
        form->SoundSettingsClick();
        Services.FillDialog = nullptr;
        Services.SetFileAnswer = QString::fromStdString(SetPath());
        if (!form->SaveSetAsClick()) return nullptr;
        return form;
    }

    static bool BuildAndWait(TForm1& form) {
        // The spy is attached before the click so that it listens from the start of the build.
        QSignalSpy finished(&form.SetBuildControl(), &TSetBuildController::BuildFinished);
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        // wait() counts signals that arrive while it runs and gives false after 60 seconds without
        // one.
        return finished.wait(60000);
    }

    static QString Status(TForm1& form, int row) { return form.ListView1->topLevelItem(row)->text(TForm1::kColumnStatus); }

private slots:
    void init() {
        Dir = std::make_unique<TTempDir>();
        // All test functions run on the same object, so answers and recorded questions of the
        // previous test must be cleared.
        Services = {};
    }

    void savesWhatTheWindowHolds() {
        auto form = SavedSet();
        QVERIFY(form);
        QVERIFY(!form->SetModified());
        QVERIFY(form->windowTitle().endsWith(QStringLiteral("bank set.toml")));
        const TSetParse parse = LoadSoundSet(SetPath());
        QVERIFY(parse.Problems.empty());
        QCOMPARE(parse.Set.Sounds.size(), std::size_t{2});
        QCOMPARE(parse.Set.Sounds[0].Source, std::string("a.wav"));
        QCOMPARE(parse.Set.Sounds[1].Name, std::string("HELLO"));
        QVERIFY(parse.Set.Sounds[1].Options.Mode == std::optional<TCodingMode>(TCodingMode::Best));
        QCOMPARE(parse.Set.Bank, std::string("rom/bank.bin"));
        QCOMPARE(parse.Set.Budget, std::optional<std::uint64_t>(100000));
        QVERIFY2(form->RomTotal->text().startsWith(QStringLiteral("Bank ")) &&
                     form->RomTotal->text().endsWith(QStringLiteral(" of 100000 B")),
                 qPrintable(form->RomTotal->text()));
        QVERIFY(form->RomTotal->styleSheet().isEmpty());
        // Over the budget, the figure turns red.
        Services.FillDialog = [](QDialog& dialog) {
            static_cast<TSetPropertiesDialog&>(dialog).Budget->setText(QStringLiteral("10"));
        };
        form->SetPropertiesClick();
        QVERIFY(form->RomTotal->styleSheet().contains(QStringLiteral("b00000")));
        QVERIFY(form->SetModified());
    }

    // A change is asked about on close; Cancel keeps the window and the change.
    void asksAboutUnsavedChangesOnClose() {
        auto form = SavedSet();
        QVERIFY(form);
        ClickTab(*form, 1);
        ClickListBoxItem(*form, QStringLiteral("9"));
        QVERIFY(form->SetModified());
        QVERIFY(form->windowTitle().endsWith(QStringLiteral("*")));
        QCloseEvent refused;
        QApplication::sendEvent(form.get(), &refused);
        QVERIFY(!refused.isAccepted());
        QCOMPARE(Services.UnsavedAsked, QStringList{QStringLiteral("bank set.toml")});
        Services.UnsavedAnswer = TWindowServices::TUnsavedAnswer::Save;
        QCloseEvent saved;
        QApplication::sendEvent(form.get(), &saved);
        QVERIFY(saved.isAccepted());
        QVERIFY(LoadSoundSet(SetPath()).Set.Defaults.Resolution == std::optional<TResolution>(TResolution::Bits9));
    }

    void reopensAsItWasSaved() {
        QStringList names;
        {
            // The first window ends with this block, so the second one can take the names from the
            // file alone.
            auto form = SavedSet();
            QVERIFY(form);
            names = ShownNames(*form);
        }
        auto form = ShownForm(Services);
        QVERIFY(form->OpenSetFile(QString::fromStdString(SetPath())));
        QCOMPARE(ShownNames(*form), names);
        QCOMPARE(form->CurrentPlaylist().Entries[1].SourcePath, Dir->File("b.wav"));
        QVERIFY(!form->SetModified());
        const auto& own = form->OpenSet()->Own;
        // Own is keyed by entry Id, so the lookup uses the Id from the reopened playlist.
        const auto second = own.find(form->CurrentPlaylist().Entries[1].Id);
        QVERIFY(second != own.end());
        QCOMPARE(second->second.Name, std::string("HELLO"));
        QVERIFY(!own.count(form->CurrentPlaylist().Entries[0].Id));
    }

    // A value the set file's reader or the build would refuse is refused in
    // the dialog, which comes back for mending; the set keeps what it had and
    // is saved as a file that opens again.
    void dialogsRefuseWhatTheSetFileWouldNot() {
        auto form = SavedSet();
        QVERIFY(form);
        struct TCase {
            const char* what;
            int row; // -1: Set Properties
            std::function<void(QDialog&)> fill;
            QString expected; // in the message
        };
        const std::vector<TCase> cases = {
            {"not a C identifier", 0,
             [](QDialog& d) { static_cast<TSoundSettingsDialog&>(d).NameEdit->setText(QStringLiteral("1-bad name")); },
             QStringLiteral("name: \"1-bad name\" is not a C identifier")},
            {"the other sound's name", 0,
             [](QDialog& d) { static_cast<TSoundSettingsDialog&>(d).NameEdit->setText(QStringLiteral("HELLO")); },
             QStringLiteral("name: ")},
            {"alignment out of range", -1,
             [](QDialog& d) { static_cast<TSetPropertiesDialog&>(d).Align->setText(QStringLiteral("4294967296")); },
             QStringLiteral("align: ")},
            {"budget beyond what a file holds", -1,
             [](QDialog& d) {
                 static_cast<TSetPropertiesDialog&>(d).Budget->setText(QStringLiteral("18446744073709551615"));
             },
             QString()},
        };
        const TSetDocument before = *form->OpenSet();
        for (const TCase& c : cases) {
            Services.Messages.clear();
            Services.Dialogs.clear();
            Services.FillDialog = c.fill;
            Services.DialogAccepts = 1; // the dialog shown again is cancelled
            form->ListView1->clearSelection();
            if (c.row >= 0) {
                form->ListView1->topLevelItem(c.row)->setSelected(true);
                form->SoundSettingsClick();
            } else {
                form->SetPropertiesClick();
            }
            QVERIFY2(Services.Dialogs.size() == 2, c.what);
            QVERIFY2(Services.Messages.size() == 1 && Services.Messages[0].contains(c.expected),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.what), Services.Messages.join(u'|'))));
            QVERIFY2(form->OpenSet()->Own.size() == before.Own.size() && form->OpenSet()->Head.Align == before.Head.Align &&
                         form->OpenSet()->Head.Budget == before.Head.Budget,
                     c.what);
            QVERIFY2(!form->SetModified(), c.what);
        }
        Services.DialogAccepts.reset();
        QVERIFY(form->SaveSetClick());
        QVERIFY(LoadSoundSet(SetPath()).Problems.empty());
        auto reopened = ShownForm(Services);
        QVERIFY(reopened->OpenSetFile(QString::fromStdString(SetPath())));
    }

    // A playlist in no set is never dropped without a word: New Set makes its
    // entries the set's sounds, Open Set asks first.
    void aPlaylistInNoSetIsKept() {
        auto form = ShownForm(Services);
        QVERIFY(form);
        for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
            WriteTestWave(Dir->File(name), 400);
            form->AddToPlaylist(name, Dir->File(name));
        }
        form->NewSetClick();
        QVERIFY(form->OpenSet());
        QCOMPARE(form->CurrentPlaylist().Entries.size(), std::size_t{3});
        QVERIFY(form->SetModified()); // its sounds are in no file yet
        Services.SetFileAnswer = QString::fromStdString(SetPath());
        QVERIFY(form->SaveSetClick());
        QCOMPARE(LoadSoundSet(SetPath()).Set.Sounds.size(), std::size_t{3});

        form->CloseSetClick();
        QCOMPARE(form->CurrentPlaylist().Entries.size(), std::size_t{3});
        form->AddToPlaylist("d.wav", Dir->File("a.wav"));
        Services.GoOnAnswer = false;
        form->OpenSetClick();
        QCOMPARE(Services.Questions.size(), 1);
        QVERIFY(Services.Questions[0].contains(QStringLiteral("4 entries")));
        QVERIFY(!form->OpenSet());
        QCOMPARE(form->CurrentPlaylist().Entries.size(), std::size_t{4});
        Services.GoOnAnswer = true;
        form->OpenSetClick();
        QVERIFY(form->OpenSet());
        QCOMPARE(form->CurrentPlaylist().Entries.size(), std::size_t{3});
        // The entries of an open set are in its file: no question.
        Services.Questions.clear();
        form->OpenSetClick();
        QVERIFY(Services.Questions.isEmpty());
    }

    // Saving changes to a hand-written set keeps its comments, order and the
    // keys left out; a file that cannot be patched is rewritten only when the
    // user says so.
    void savingKeepsWhatAPersonWrote() {
        for (const char* name : {"a.wav", "b.wav"}) WriteTestWave(Dir->File(name), 400);
        const std::string written = "# Effects of the first level\n[set]\noutput-dir = \"out\" # beside the set\n\n"
                                    "[[sound]]\nsource = \"b.wav\" # the loud one\n\n[[sound]]\nsource = \"a.wav\"\n";
        WriteBytes(SetPath(), std::vector<std::uint8_t>(written.begin(), written.end()));
        auto form = ShownForm(Services);
        QVERIFY(form);
        QVERIFY(form->OpenSetFile(QString::fromStdString(SetPath())));
        form->ListView1->clearSelection();
        form->ListView1->topLevelItem(1)->setSelected(true);
        Services.FillDialog = [](QDialog& dialog) {
            static_cast<TSoundSettingsDialog&>(dialog).NameEdit->setText(QStringLiteral("QUIET"));
        };
        form->SoundSettingsClick();
        QVERIFY(form->SetModified());
        QVERIFY(form->SaveSetClick());
        QVERIFY(Services.Questions.isEmpty());
        QCOMPARE(QString::fromStdString(ReadText(SetPath())),
                 QString::fromStdString("# Effects of the first level\n[set]\noutput-dir = \"out\" # beside the set\n\n"
                                        "[[sound]]\nsource = \"b.wav\" # the loud one\n\n[[sound]]\nsource = \"a.wav\"\n"
                                        "name = \"QUIET\"\n"));
        QVERIFY(!form->SetModified());
        // Once more on what was just written: still patched.
        ClickTab(*form, 1);
        ClickListBoxItem(*form, QStringLiteral("9"));
        QVERIFY(form->SaveSetClick());
        QVERIFY(ReadText(SetPath()).find("# the loud one") != std::string::npos);
        QVERIFY(LoadSoundSet(SetPath()).Set.Defaults.Resolution == std::optional<TResolution>(TResolution::Bits9));

        // An inline table cannot be patched: asked first, kept when declined.
        const std::string inline_ = "set = { output-dir = \"out\" } # all on one line\n[[sound]]\nsource = \"a.wav\"\n";
        WriteBytes(SetPath(), std::vector<std::uint8_t>(inline_.begin(), inline_.end()));
        auto other = ShownForm(Services);
        QVERIFY(other->OpenSetFile(QString::fromStdString(SetPath())));
        ClickTab(*other, 1);
        ClickListBoxItem(*other, QStringLiteral("9"));
        Services.GoOnAnswer = false;
        QVERIFY(!other->SaveSetClick());
        QCOMPARE(Services.Questions.size(), 1);
        QCOMPARE(ReadText(SetPath()), inline_);
        Services.GoOnAnswer = true;
        QVERIFY(other->SaveSetClick());
        QVERIFY(LoadSoundSet(SetPath()).Problems.empty());
    }

    // Opening a set shows its defaults in every control, the preparation
    // box included; closing it gives the window its own settings back, and
    // the store never holds the set's.
    void closingASetGivesBackTheWindowsSettings() {
        WriteTestWave(Dir->File("a.wav"), 400);
        const std::string text = "[set]\noutput-dir = \"out\"\n\n[defaults]\nmode = \"fast\"\nrate = 8000\n"
                                 "mono = true\nnormalize = true\n\n[[sound]]\nsource = \"a.wav\"\n";
        WriteBytes(SetPath(), std::vector<std::uint8_t>(text.begin(), text.end()));
        const QString store = QString::fromStdString(Dir->File("kept.ini"));
        auto form = std::make_unique<TForm1>(Services);
        form->KeepSettings(std::make_unique<QSettings>(store, QSettings::IniFormat));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        ClickTab(*form, 1);
        ClickListBoxItem(*form, QStringLiteral("9"));
        const TConversionSettings own = form->CurrentSettings();
        QVERIFY(!own.Preparation.Enabled);

        QVERIFY(form->OpenSetFile(QString::fromStdString(SetPath())));
        QVERIFY(form->PrepareGroup->isChecked());
        QCOMPARE(form->PrepareGroup->Rate->currentText(), QStringLiteral("8000"));
        QVERIFY(form->PrepareGroup->Mono->isChecked());
        QVERIFY(form->PrepareGroup->Normalize->isChecked());
        QCOMPARE(form->Edit1->text(), QStringLiteral("8"));
        QVERIFY(form->CurrentSettings().Preparation == form->PrepareGroup->Options());
        QVERIFY(!form->SetModified());
        form->SaveSettings();
        {
            auto other = std::make_unique<TForm1>(Services);
            other->KeepSettings(std::make_unique<QSettings>(store, QSettings::IniFormat));
            QCOMPARE(other->CurrentSettings().Resolution, TResolution::Bits9);
            QVERIFY(!other->CurrentSettings().Preparation.Enabled);
        }

        form->CloseSetClick();
        QVERIFY(!form->OpenSet());
        QVERIFY(form->CurrentSettings() == own);
        QVERIFY(!form->PrepareGroup->isChecked());
        QCOMPARE(form->Edit1->text(), QStringLiteral("9"));
        QVERIFY(form->ModeButtons->button(kModeNormal)->isChecked());
    }

    // A set with mistakes only the build finds opens with every one of them
    // named at once, file, line and key, as the command line names them;
    // the missing source is not announced again on each selection.
    void aSetsMistakesAreNamedWhenItOpens() {
        for (const char* name : {"a.wav", "b.wav"}) WriteTestWave(Dir->File(name), 400);
        const std::string text = "[set]\noutput-dir = \"out\"\n\n[[sound]]\nsource = \"a.wav\"\nname = \"COIN\"\n\n"
                                 "[[sound]]\nsource = \"gone.wav\"\n\n[[sound]]\nsource = \"b.wav\"\nname = \"COIN\"\n";
        WriteBytes(SetPath(), std::vector<std::uint8_t>(text.begin(), text.end()));
        auto form = ShownForm(Services);
        QVERIFY(form);
        QVERIFY(form->OpenSetFile(QString::fromStdString(SetPath())));
        QCOMPARE(form->CurrentPlaylist().Entries.size(), std::size_t{3});
        QCOMPARE(Services.Messages.size(), 1);
        const QStringList lines = Services.Messages[0].split(u'\n');
        const QString file = QString::fromStdString(SetPath());
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(file + QStringLiteral(":9: source: ")), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(file + QStringLiteral(":13: name: ")), qPrintable(lines[1]));
        for (int row : {1, 0, 1}) {
            form->ListView1->setCurrentItem(form->ListView1->topLevelItem(row));
            QApplication::processEvents();
        }
        ClickTab(*form, 1);
        ClickListBoxItem(*form, QStringLiteral("9"));
        QVERIFY2(Services.Messages.size() == 1, qPrintable(Services.Messages.join(u'|')));
        // Outside a set too: a missing source is said once, on its first selection.
        Services.Messages.clear();
        auto plain = ShownForm(Services);
        plain->AddToPlaylist("a.wav", Dir->File("a.wav"));
        plain->AddToPlaylist("lost.wav", Dir->File("lost.wav"));
        QCOMPARE(Services.Messages.size(), 1);
        for (int row : {0, 1, 0, 1}) {
            plain->ListView1->setCurrentItem(plain->ListView1->topLevelItem(row));
            QApplication::processEvents();
        }
        ClickTab(*plain, 1);
        ClickListBoxItem(*plain, QStringLiteral("9"));
        QCOMPARE(Services.Messages.size(), 1);
        // A file that is not a set is refused.
        WriteBytes(SetPath(), std::vector<std::uint8_t>{'[', 's', 'e', 't', '\n'});
        auto other = ShownForm(Services);
        QVERIFY(!other->OpenSetFile(QString::fromStdString(SetPath())));
        QVERIFY(!other->OpenSet());
    }

    // "Start" builds the set: every sound, then the bank and its indexes;
    // a second Start finds everything up to date.
    void startBuildsTheSet() {
        auto form = SavedSet();
        QVERIFY(form);
        QVERIFY(BuildAndWait(*form));
        QVERIFY(Services.Messages.isEmpty());
        QVERIFY(std::filesystem::exists(Dir->File("rom/bank.bin")));
        QVERIFY(std::filesystem::exists(Dir->File("rom/bank.h")));
        // The name joins the source's b, the default 8 bits and B for kModeBest; the sound's own
        // name HELLO plays no part in it.
        QVERIFY(std::filesystem::exists(Dir->File("out/b_8B.adp")));
        QCOMPARE(Status(*form, 0), QStringLiteral("converted"));
        QCOMPARE(Status(*form, 1), QStringLiteral("converted"));
        QVERIFY(form->StatusPanel3->text().startsWith(QStringLiteral("2 converted, 0 up to date, 0 failed; ")));
        QVERIFY(form->Button2->isEnabled());

        QVERIFY(BuildAndWait(*form));
        QCOMPARE(Status(*form, 0), QStringLiteral("up to date"));
        QVERIFY(form->StatusPanel3->text().startsWith(QStringLiteral("0 converted, 2 up to date, 0 failed; ")));
    }

    // Stopped, a build's rows tell the sounds it did not have to make from
    // the ones it did not reach; the gauge does not stay part-way.
    void stopKeepsTheUpToDateRows() {
        auto form = SavedSet();
        QVERIFY(form);
        QVERIFY(BuildAndWait(*form));
        WriteTestWave(Dir->File("b.wav"), 3000000); // changed: due again, and long enough to be stopped
        QSignalSpy finished(&form->SetBuildControl(), &TSetBuildController::BuildFinished);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return form->CGauge1->Progress() > 0 || !finished.isEmpty(); }, 20000));
        QTest::mouseClick(form->StopButton, Qt::LeftButton);
        QVERIFY(!finished.isEmpty() || finished.wait(20000));
        QCOMPARE(Status(*form, 0), QStringLiteral("up to date"));
        QCOMPARE(Status(*form, 1), QStringLiteral("stopped"));
        QCOMPARE(form->CGauge1->Progress(), 0);
        // A new set starts with nothing of the old build in the status bar.
        Services.UnsavedAnswer = TWindowServices::TUnsavedAnswer::Discard;
        form->NewSetClick();
        QCOMPARE(form->StatusPanel3->text(), QString());
    }

    // Stop ends the build at once: no bank, the sounds not finished say so.
    void stopLeavesNoBank() {
        auto form = SavedSet();
        QVERIFY(form);
        // This replaces the short wave after the set was saved; the build reads the long one.
        WriteTestWave(Dir->File("b.wav"), 3000000); // long enough to be stopped in its coding
        QSignalSpy finished(&form->SetBuildControl(), &TSetBuildController::BuildFinished);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QVERIFY(form->StopButton->isEnabled());
        QTest::mouseClick(form->StopButton, Qt::LeftButton);
        QVERIFY(finished.wait(20000));
        QVERIFY(!std::filesystem::exists(Dir->File("rom/bank.bin")));
        // Row 0 is left unchecked because the short a.wav may already be finished when Stop takes
        // effect.
        QCOMPARE(Status(*form, 1), QStringLiteral("stopped"));
        QCOMPARE(form->StatusPanel3->text(), QStringLiteral("set build stopped"));
        QVERIFY(form->Button2->isEnabled());
    }
};

QTEST_MAIN(TestSets)
#include "test_ui_sets.moc"
