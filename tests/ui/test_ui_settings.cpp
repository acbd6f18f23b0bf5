// The "Conversion" page: start values, the format switch, the Disable boxes,
// the resolution pick, the mode change, tab presses and the destination folder.
#include <QButtonGroup>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/PieGauge.h"

// Drives a real window with simulated clicks and keys, then compares its controls with the
// settings behind them. Each test calls Fresh for a new window that talks to the recording
// services, and most add sound files from a temporary folder before acting. What a control shows
// and what CurrentSettings holds are checked side by side, since either could change without the
// other. The window, services and folder are shared members: init makes the folder, Fresh the
// window, and cleanup drops both, so Fresh must come before Add or any use of Form.
class TestSettings : public QObject {
    Q_OBJECT

private:
    // The window works on this very object: answers set after the window is made still take
    // effect. It is declared before Form so that it is destroyed after it.
    TRecordingServices Services;
    std::unique_ptr<TForm1> Form;
    std::unique_ptr<TTempDir> Dir;

    // A shown window on the "Conversion" page.
    TForm1& Fresh() {
        // Wiped before the new window is made, so that no answer or recorded message of an earlier
        // test or data row reaches this one. It relies on cleanup having dropped the previous
        // window.
        Services = TRecordingServices();
        Form = ShownForm(Services);
        ClickTab(*Form, 1);
        return *Form;
    }

    // Writes the file before listing it, because the playlist entry names a file that is expected
    // to exist. The new entry becomes the selected one, which later checks on the name boxes and
    // the destination count on. Works on Form, so Fresh must have run.
    std::string Add(const std::string& name, const TTempDir& dir) {
        WriteTestWave(dir.File(name));
        Form->AddToPlaylist(name, dir.File(name));
        return dir.File(name);
    }

private slots:
    // Qt Test runs this and cleanup around every data row too, so each row starts with an empty
    // folder of its own.
    void init() { Dir = std::make_unique<TTempDir>(); }
    void cleanup() {
        // The window goes first, while the files its playlist names are still there.
        Form.reset();
        Dir.reset();
    }

    void startValues() {
        TForm1& form = Fresh();
        QCOMPARE(form.windowTitle(), QStringLiteral("Zovirava 8 bit & 9 bit ADPCM Tool V1.09"));
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("ADPCM Files"));
        QCOMPARE(form.Edit1->text(), QStringLiteral("8"));
        QVERIFY(form.Edit1->isReadOnly());
        QCOMPARE(form.ListBox1->count(), 2);
        // The resolution in force is read from Edit1, not from the list's selection: at the start
        // the list has none although 8 bits is in force.
        QVERIFY(form.ListBox1->selectedItems().isEmpty());
        QVERIFY(form.Predict_Level->isEnabled());
        QVERIFY(form.ModeButtons->button(kModeNormal)->isChecked());
        QVERIFY(form.Edit2->text().isEmpty());
        // The two Disable boxes are inverted: checked means the output is off. So the preview
        // starts off and the listing on, matching PreviewEnabled false and ListingEnabled true
        // below.
        QVERIFY(form.File2Disable->isChecked());
        QVERIFY(!form.OutputFile2->isEnabled());
        QCOMPARE(BaseColour(form.OutputFile2), form.palette().color(QPalette::Button));
        QVERIFY(!form.File3Disable->isChecked());
        QVERIFY(form.OutputFile3->isEnabled());
        QCOMPARE(form.CGauge1->Progress(), 0);
        QVERIFY(form.StatusPanel1->text().isEmpty());

        // A default-constructed settings object serves as the reference, so a new window must
        // agree with the defaults of the type rather than with values repeated here.
        const TConversionSettings start;
        const TConversionSettings& now = form.CurrentSettings();
        QVERIFY(now.Format == start.Format);
        QVERIFY(now.Resolution == start.Resolution);
        QVERIFY(now.Mode == start.Mode);
        QCOMPARE(now.FollowSourceFolder, true);
        QCOMPARE(now.ListingEnabled, true);
        QCOMPARE(now.PreviewEnabled, false);
    }

    // A format switch keeps every choice that still applies: the resolution
    // (both formats write 8 and 9 bits), the mode and the listing; the
    // preview, ADPCM's alone, is off under PCM and back as it was after.
    void formatSwitch_data() {
        // Targets are combo box indexes: 0 is PCM, 1 is ADPCM. The rows cover leaving ADPCM with
        // and without a preview, picking the current format again, and both round trips.
        QTest::addColumn<bool>("viaPcm"); // switch to "PCM File" first
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("picked");   // resolution picked before the switch
        QTest::addColumn<bool>("userPreview"); // preview turned on before the switch
        QTest::addColumn<bool>("backToAdpcm"); // then back to "ADPCM Files"
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("modeEnabled");
        QTest::addColumn<bool>("preview");
        QTest::newRow("to PCM after 9") << false << 0 << "9" << true << false << "PCM Output :" << false << false;
        QTest::newRow("to PCM after 8") << false << 0 << "8" << false << false << "PCM Output :" << false << false;
        QTest::newRow("ADPCM picked again") << false << 1 << "9" << true << false << "Encoded Output :" << true << true;
        QTest::newRow("PCM then ADPCM") << true << 1 << "8" << false << false << "Encoded Output :" << true << false;
        // Traced: 9 is picked and the preview turned on, PCM then switches the preview off, and
        // going back to ADPCM must bring it on again without another click.
        QTest::newRow("to PCM and back") << false << 0 << "9" << true << true << "Encoded Output :" << true << true;
    }

    void formatSwitch() {
        QFETCH(bool, viaPcm);
        QFETCH(int, target);
        QFETCH(QString, picked);
        QFETCH(bool, userPreview);
        QFETCH(bool, backToAdpcm);
        TForm1& form = Fresh();
        // The row that starts under PCM leaves userPreview false, as the preview's box is disabled
        // there and a click on it would do nothing.
        if (viaPcm) PickFormat(form, 0);
        ClickListBoxItem(form, picked);
        if (userPreview) QTest::mouseClick(form.File2Disable, Qt::LeftButton);
        // The listing starts on, so turning it off makes a choice that differs from the default; a
        // switch that reset it would show up below.
        QTest::mouseClick(form.File3Disable, Qt::LeftButton); // listing off
        QVERIFY(!form.CurrentSettings().ListingEnabled);

        // A QComboBox reports no index change when its current item is chosen again, so this case
        // has a helper of its own. Only the row "ADPCM picked again" comes this way.
        if (form.ComboBox1->currentIndex() == target)
            RepickFormat(form);
        else
            PickFormat(form, target);
        if (backToAdpcm) {
            PickFormat(form, kFormatAdpcm);
            // The checks below compare with the format finally in force, so the target has to
            // follow the way back.
            target = kFormatAdpcm;
        }

        QFETCH(QString, header);
        QFETCH(bool, modeEnabled);
        QFETCH(bool, preview);
        QStringList shown;
        for (int i = 0; i < form.ListBox1->count(); ++i) shown << form.ListBox1->item(i)->text();
        QCOMPARE(shown, (QStringList{"8", "9"}));
        // The switch leaves no row of the list selected, yet the picked resolution stays in Edit1
        // and in the settings.
        QVERIFY(form.ListBox1->selectedItems().isEmpty());
        QCOMPARE(form.Edit1->text(), picked);
        QCOMPARE(QString::number(BitsOf(form.CurrentSettings().Resolution)), picked);
        QCOMPARE(form.Label1->text(), header);
        QCOMPARE(form.Predict_Level->isEnabled(), modeEnabled);
        QCOMPARE(static_cast<int>(form.CurrentSettings().Format), target);

        const bool adpcm = target == kFormatAdpcm;
        // Under PCM the preview's box must read as checked, be disabled and be hidden, all three;
        // under ADPCM it is shown and usable whatever the preview's state.
        QCOMPARE(form.File2Disable->isChecked(), !preview);
        QCOMPARE(form.File2Disable->isEnabled(), adpcm);
        // The casts give the braced list one element type; without them pointers to different
        // widget classes could not be deduced as one.
        for (QWidget* previewControl : {static_cast<QWidget*>(form.File2Disable), static_cast<QWidget*>(form.OutputFile2),
                                        static_cast<QWidget*>(form.Label6), static_cast<QWidget*>(form.Label2)})
            QCOMPARE(previewControl->isVisible(), adpcm);
        QCOMPARE(form.OutputFile2->isEnabled(), preview);
        QVERIFY(form.File3Disable->isChecked()); // the listing stays off
        // PCM kept at 9 bits writes no listing: its controls are off.
        const bool listing = adpcm || picked == QLatin1String("8");
        // The listing's controls are greyed rather than hidden, unlike the preview's. With PCM, 8
        // bits leaves the box enabled and 9 bits disables it.
        QVERIFY(form.File3Disable->isEnabled() == listing && form.File3Disable->isVisible());
        QVERIFY(!form.OutputFile3->isEnabled() && form.OutputFile3->isVisible() && form.Label5->isVisible());
        QVERIFY(form.Edit3->isVisible());
        QCOMPARE(form.CurrentSettings().PreviewEnabled, preview);
        QCOMPARE(form.CurrentSettings().ListingEnabled, false);
        QVERIFY(Services.Messages.isEmpty());
    }

    // A format switch renames the selected entry's outputs at once: 9 bits under PCM turns
    // voice.wav into voice_9P.pcm. The listing's name is derived too, although its controls are
    // off at this setting.
    void formatSwitchDerivesForSelectedEntry() {
        TForm1& form = Fresh();
        Add("voice.wav", *Dir);
        ClickListBoxItem(form, "9");
        PickFormat(form, 0);
        QCOMPARE(form.Edit3->text(), QStringLiteral("voice_9P.pcm"));
        QCOMPARE(form.OutputFile3->text(), QStringLiteral("voice_9P.asm"));
        QCOMPARE(form.ShownNames().Binary, std::string("voice_9P.pcm"));
    }

    void disableBoxes() {
        TForm1& form = Fresh();
        Add("voice.wav", *Dir);
        // Adding selected the entry, and with a selection a click on a box may derive a name.
        // Clearing it lets the test see the boxes' own effect alone.
        form.ListView1->clearSelection();
        // Taken from the application's palette, not from the box, whose own palette may already
        // carry the greyed colour.
        const QColor window = QApplication::palette(form.OutputFile2).color(QPalette::Active, QPalette::Base);
        const QColor silver(192, 192, 192);
        struct TBox {
            const char* name;
            QCheckBox* box;
            QLineEdit* nameBox;
            // A pointer to member lets one loop check both flags. In the expressions below the
            // member access binds first, so .*b.enabled means .*(b.enabled).
            bool TConversionSettings::*enabled;
        };
        const TBox boxes[] = {{"preview", form.File2Disable, form.OutputFile2, &TConversionSettings::PreviewEnabled},
                              {"listing", form.File3Disable, form.OutputFile3, &TConversionSettings::ListingEnabled}};
        for (const TBox& b : boxes) {
            const QString before = b.nameBox->text();
            QTest::mouseClick(b.box, Qt::LeftButton);
            // The two boxes start in opposite states, so the expected state is read after the
            // click: the first click turns the preview on but the listing off. The second click
            // must undo the first in either case.
            const bool on = !b.box->isChecked();
            QVERIFY2(b.nameBox->isEnabled() == on, b.name);
            QVERIFY2(BaseColour(b.nameBox) == (on ? window : silver), b.name);
            QVERIFY2(form.CurrentSettings().*b.enabled == on, b.name);
            // With no selected entry nothing is derived, not even for the top entry.
            QVERIFY2(b.nameBox->text() == before, b.name);
            QTest::mouseClick(b.box, Qt::LeftButton);
            QVERIFY2(b.nameBox->isEnabled() == !on, b.name);
            QVERIFY2(BaseColour(b.nameBox) == (!on ? window : silver), b.name);
            QVERIFY2(form.CurrentSettings().*b.enabled == !on, b.name);
        }
        QVERIFY(Services.Messages.isEmpty());
    }

    // What a setting does not write looks inactive: PCM at 9 bits has no
    // listing and no C header.
    void controlsOfOutputsNotWrittenAreGreyedOut() {
        TForm1& form = Fresh();
        // Ticked beforehand so that the last check can tell that greying the box out does not lose
        // the user's choice.
        form.CArrayBox->setChecked(true);
        // Reads the controls anew at each call, so the same check serves before and after the
        // switches.
        const auto listingControlsOn = [&] {
            return form.File3Disable->isEnabled() && form.OutputFile3->isEnabled() && form.CArrayBox->isEnabled();
        };
        ClickListBoxItem(form, "9");
        QVERIFY(listingControlsOn()); // ADPCM at 9 bits has its listing
        PickFormat(form, kFormatPcm);  // PCM keeps the 9 bits
        QCOMPARE(form.Edit1->text(), QStringLiteral("9"));
        QVERIFY(!form.File3Disable->isEnabled() && !form.OutputFile3->isEnabled() && !form.CArrayBox->isEnabled());
        QVERIFY(!form.CArrayBox->toolTip().isEmpty());
        ClickListBoxItem(form, "8");
        QVERIFY(listingControlsOn());
        QVERIFY(form.CArrayBox->isChecked());
    }

    void previewEnabledDerivesForSelectedEntry() {
        TForm1& form = Fresh();
        Add("voice.wav", *Dir);
        QVERIFY(form.OutputFile2->text().isEmpty());
        // The name is derived by the click itself; while the preview was off, adding the file had
        // left its box empty.
        QTest::mouseClick(form.File2Disable, Qt::LeftButton);
        QCOMPARE(form.OutputFile2->text(), QStringLiteral("voice_8N.wav"));
        QCOMPARE(form.ShownNames().Preview, std::string("voice_8N.wav"));
    }

    void resolutionPick() {
        TForm1& form = Fresh();
        ClickListBoxItem(form, "9");
        QCOMPARE(form.Edit1->text(), QStringLiteral("9"));
        QVERIFY(form.CurrentSettings().Resolution == TResolution::Bits9);
        QVERIFY(form.Edit3->text().isEmpty()); // empty playlist: controls only

        // The resolution picked with no entries is remembered: the first file added is named with
        // 9, not with the default 8.
        Add("voice.wav", *Dir);
        QCOMPARE(form.Edit3->text(), QStringLiteral("voice_9N.adp"));
        ClickListBoxItem(form, "8");
        QCOMPARE(form.Edit3->text(), QStringLiteral("voice_8N.adp"));

        // The keyboard moves the list's selection but picks nothing.
        form.ListBox1->setFocus();
        // Only a mouse click picks. The key moves the highlight from 8 to 9, while Edit1 and the
        // derived name stay at 8.
        QTest::keyClick(form.ListBox1, Qt::Key_Down);
        QCOMPARE(form.ListBox1->selectedItems().value(0)->text(), QStringLiteral("9"));
        QCOMPARE(form.Edit1->text(), QStringLiteral("8"));
        QCOMPARE(form.Edit3->text(), QStringLiteral("voice_8N.adp"));
    }

    void modeChange() {
        TForm1& form = Fresh();
        // As with the resolution, a mode chosen while the playlist is empty changes the settings
        // only; the name takes it up when a file is added, F for fast and N for normal.
        ClickRadio(form.ModeButtons->button(kModeFast));
        QCOMPARE(static_cast<int>(form.CurrentSettings().Mode), kModeFast);
        QVERIFY(form.Edit3->text().isEmpty());

        Add("voice.wav", *Dir);
        QCOMPARE(form.Edit3->text(), QStringLiteral("voice_8F.adp"));
        ClickRadio(form.ModeButtons->button(kModeNormal));
        QCOMPARE(static_cast<int>(form.CurrentSettings().Mode), kModeNormal);
        QCOMPARE(form.Edit3->text(), QStringLiteral("voice_8N.adp"));
        QCOMPARE(form.OutputFile3->text(), QStringLiteral("voice_8N.asm"));
        QVERIFY(form.OutputFile2->text().isEmpty()); // preview off: its name is not touched
    }

    // The name boxes show the selected entry's names: a press on the
    // "Conversion" tab names the selected entry, and the top visible one
    // only when none is selected.
    void tabPressNamesTheSelectedEntry() {
        TForm1& form = Fresh();
        char name[16];
        // Enough entries for the list to scroll, so that row 12 can stand at the top. The
        // two-digit number equals the row, which makes w30 and w12 easy to tell in the names
        // below.
        for (int i = 0; i < 40; ++i) {
            std::snprintf(name, sizeof name, "w%02d.wav", i);
            Add(name, *Dir);
        }
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(30));
        QCOMPARE(form.Edit3->text(), QStringLiteral("w30_8N.adp"));
        form.ListView1->scrollToItem(form.ListView1->topLevelItem(12), QAbstractItemView::PositionAtTop);
        // Confirms the scroll before relying on it: had another row been at the top, the later
        // check for w12 would fail for the wrong reason.
        QCOMPARE(form.ListView1->itemAt(QPoint(1, 1))->text(1), QStringLiteral("w12.wav"));

        ClickTab(form, 0);
        // A value other than 0, so that the reset by the tab press can be seen.
        form.CGauge1->SetProgress(40);
        ClickTab(form, 1);
        QCOMPARE(form.Edit3->text(), QStringLiteral("w30_8N.adp"));
        QCOMPARE(SelectedName(form), QStringLiteral("w30.wav"));
        QCOMPARE(form.CGauge1->Progress(), 0);

        // With the selection gone, the same tab press must fall back to the top visible row, w12,
        // though w30 was named last.
        form.ListView1->clearSelection();
        ClickTab(form, 0);
        ClickTab(form, 1);
        QCOMPARE(form.Edit3->text(), QStringLiteral("w12_8N.adp"));

        form.CGauge1->SetProgress(40);
        ClickTab(form, 0); // the "Explorer" tab only resets the gauge
        QCOMPARE(form.CGauge1->Progress(), 0);
        QCOMPARE(form.Edit3->text(), QStringLiteral("w12_8N.adp"));
    }

    void tabPressUnderPcmDisablesMode() {
        TForm1& form = Fresh();
        PickFormat(form, 0);
        // Puts the control out of step with the format on purpose; the press on the "Conversion"
        // tab has to set it right again, not just leave it as the switch did.
        form.Predict_Level->setEnabled(true);
        ClickTab(form, 0);
        ClickTab(form, 1);
        QVERIFY(!form.Predict_Level->isEnabled());
    }

    void destinationFollowsUntilBrowseCancelled() {
        TForm1& form = Fresh();
        TTempDir other;
        Add("a.wav", *Dir);
        QCOMPARE(form.Edit2->text().toStdString(), Dir->Folder());

        // No picker answer is set here. The folder shown stays as it was, yet following ends, so
        // the file added next from another folder no longer moves the destination.
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // The picker opens on the destination shown, which exists.
        QCOMPARE(Services.PickerStarts, QStringList{QDir(QString::fromStdString(Dir->Folder())).absolutePath()});
        QCOMPARE(form.Edit2->text().toStdString(), Dir->Folder());
        QVERIFY(!form.CurrentSettings().FollowSourceFolder);

        Add("b.wav", other);
        QCOMPARE(SelectedName(form), QStringLiteral("b.wav"));
        QCOMPARE(form.Edit2->text().toStdString(), Dir->Folder());
    }

    // A chosen folder can be given up for the sources' own folders again.
    void besideEachSourceComesBack() {
        TForm1& form = Fresh();
        TTempDir other;
        Add("a.wav", *Dir);
        QVERIFY(form.BesideSourceBox->isChecked());
        Services.PickerAnswer = QString::fromStdString(other.Folder());
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(!form.BesideSourceBox->isChecked());
        QCOMPARE(form.Edit2->text().toStdString(), other.Folder());
        QTest::mouseClick(form.BesideSourceBox, Qt::LeftButton);
        QVERIFY(form.CurrentSettings().FollowSourceFolder);
        // Ticking the box takes effect at once: the destination returns to the folder of the
        // selected entry without a new selection.
        QCOMPARE(form.Edit2->text().toStdString(), Dir->Folder());
        form.Edit2->setFocus();
        // A typed character is a choice of folder, so it unticks the box again.
        QTest::keyClicks(form.Edit2, QStringLiteral("x"));
        QVERIFY(!form.BesideSourceBox->isChecked() && !form.CurrentSettings().FollowSourceFolder);
    }

    void browseChosenEndsInSeparator_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        // The platform's separator, so that the rows hold everywhere. With a slash, out/snd
        // becomes out/snd/, while out/ stays as it is and gets no second one.
        const QString sep = QDir::separator();
        QTest::newRow("bare folder") << "out" + sep + "snd"
                                     << "out" + sep + "snd" + sep;
        QTest::newRow("folder with separator") << "out" + sep << "out" + sep;
    }

    void browseChosenEndsInSeparator() {
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        TForm1& form = Fresh();
        Services.PickerAnswer = answer;
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.Edit2->text(), shown);
        // The settings must hold the folder with its separator too, not only the text box. The
        // answer is taken as text, with no entry in the playlist.
        QCOMPARE(QString::fromStdString(form.CurrentSettings().DestinationFolder), shown);
        QVERIFY(!form.CurrentSettings().FollowSourceFolder);
    }

    void typingIntoEdit2EndsFollowing() {
        TForm1& form = Fresh();
        TTempDir second, third;
        Add("a.wav", *Dir);
        form.Edit2->setFocus();
        // From the end, Left and Delete remove the last character. The text has changed but
        // nothing was typed, so following goes on and the next file replaces the shortened folder.
        form.Edit2->end(false);
        QTest::keyClick(form.Edit2, Qt::Key_Left);
        QTest::keyClick(form.Edit2, Qt::Key_Delete); // no character: still following
        QVERIFY(form.CurrentSettings().FollowSourceFolder);
        Add("b.wav", second);
        QCOMPARE(form.Edit2->text().toStdString(), second.Folder());

        QTest::keyClicks(form.Edit2, "x");
        QVERIFY(!form.CurrentSettings().FollowSourceFolder);
        const QString typed = form.Edit2->text();
        // The character lands at the cursor, which need not be the end, so only its presence is
        // checked.
        QVERIFY(typed.contains(QLatin1Char('x')));
        QCOMPARE(QString::fromStdString(form.CurrentSettings().DestinationFolder), typed);
        Add("c.wav", third);
        QCOMPARE(form.Edit2->text(), typed);
    }

    // The names are derived for each entry anew: typing into them would be lost.
    void nameBoxesOnlyShowTheDerivedNames() {
        TForm1& form = Fresh();
        Add("voice.wav", *Dir);
        // Qt gives no key presses to a disabled widget, so the read-only check says something
        // about OutputFile2 only with its Disable box cleared.
        form.File2Disable->setChecked(false);
        for (QLineEdit* box : {form.Edit3, form.OutputFile3, form.OutputFile2}) {
            QVERIFY(box->isReadOnly());
            const QString shown = box->text();
            box->setFocus();
            QTest::keyClicks(box, "mine");
            QCOMPARE(box->text(), shown);
        }
        QCOMPARE(form.ShownNames().Binary, std::string("voice_8N.adp"));
        QCOMPARE(form.ShownNames().Listing, std::string("voice_8N.asm"));
    }

    void browseOpensOnTheDestination_data() {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("exists");
        // The data function runs before init, when there is no temporary folder yet. This row
        // therefore leaves the destination empty and its flag tells the test to use the real
        // folder; the row "empty" differs from it only in that flag.
        QTest::newRow("existing folder") << QString() << true;
        QTest::newRow("missing folder") << QStringLiteral("no/such/folder") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void browseOpensOnTheDestination() {
        QFETCH(QString, destination);
        QFETCH(bool, exists);
        TForm1& form = Fresh();
        const QString folder = exists ? QString::fromStdString(Dir->Folder()) : destination;
        form.Edit2->setText(folder);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // A destination that is missing or empty falls back to the root folder. For an existing
        // one QDir drops the trailing separator, which the temporary folder's name carries.
        QCOMPARE(Services.PickerStarts, QStringList{exists ? QDir(folder).absolutePath() : QDir::rootPath()});
    }
};

// Supplies main with a QApplication, which widgets need. The generated meta-object code is
// included after it because the class is defined in this source and must be complete by then.
QTEST_MAIN(TestSettings)
#include "test_ui_settings.moc"
