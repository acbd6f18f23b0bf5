// The settings kept from one start to the next: put back into the controls
// at start, as the controls show them.
#include <QCheckBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "core/ConversionOptions.h"
#include "core/Messages.h"
#include "ui/Controls.h"
#include "ui/Main.h"
#include "ui/MainSupport.h"
#include "ui/PieGauge.h"
#include "ui/PreparationGroup.h"
#include "ui/SettingsStore.h"

void TForm1::PushSettingsToControls() {
    Pushing = true;
    auto setText = [](QLineEdit* edit, const std::string& text) {
        const QString value = Q(text);
        if (edit->text() != value) {
            const QSignalBlocker block(edit);
            edit->setText(value);
            edit->setCursorPosition(0); // a long name shows its start
        }
    };
    {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(static_cast<int>(Settings.Format));
    }
    setText(Edit1, std::to_string(BitsOf(Settings.Resolution)));
    if (QAbstractButton* mode = ModeButtons->button(static_cast<int>(Settings.Mode)); mode && !mode->isChecked()) {
        const QSignalBlocker block(ModeButtons);
        mode->setChecked(true);
    }
    // While following, the folder box shows the source's folder, not a choice.
    setText(Edit2, Settings.FollowSourceFolder ? Names.Folder : Settings.DestinationFolder);
    setText(Edit3, Names.Binary);
    setText(OutputFile3, Names.Listing);
    setText(OutputFile2, Names.Preview);
    if (BesideSourceBox->isChecked() != Settings.FollowSourceFolder) {
        const QSignalBlocker block(BesideSourceBox);
        BesideSourceBox->setChecked(Settings.FollowSourceFolder);
    }
    if (CArrayBox->isChecked() != Settings.CArrayEnabled) {
        const QSignalBlocker block(CArrayBox);
        CArrayBox->setChecked(Settings.CArrayEnabled);
    }
    if (const int syntax = ListingSyntaxBox->findData(static_cast<int>(Settings.ListingSyntax));
        syntax >= 0 && syntax != ListingSyntaxBox->currentIndex()) {
        const QSignalBlocker block(ListingSyntaxBox);
        ListingSyntaxBox->setCurrentIndex(syntax);
    }
    Pushing = false;
    // A changed check state runs the box's handler, as any change by the window does.
    if (File3Disable->isChecked() == Settings.ListingEnabled) File3Disable->setChecked(!Settings.ListingEnabled);
    if (File2Disable->isChecked() == Settings.PreviewEnabled) File2Disable->setChecked(!Settings.PreviewEnabled);
    // The box shows what will be applied (a set's defaults bring their own).
    if (!(PrepareGroup->Options() == Settings.Preparation)) PrepareGroup->SetOptions(TPrepareOptions(Settings.Preparation));
}

void TForm1::FormCreate() { Settings.FollowSourceFolder = true; }

void TForm1::RestoreStoredSettings() {
    TConversionSettings stored = Settings;
    ReadStoredSettings(*Store, stored);
    // The format switch sets the lists and the boxes as a pick does; then
    // what was kept is put back over it.
    ComboBox1->setCurrentIndex(static_cast<int>(stored.Format));
    ComboBox1Select();
    CopyOptionSettings(stored, Settings);
    Settings.DestinationFolder = stored.DestinationFolder;
    Settings.FollowSourceFolder = stored.FollowSourceFolder;
    if (!stored.FollowSourceFolder && !stored.DestinationFolder.empty() &&
        !QDir(Q(stored.DestinationFolder)).exists()) {
        // A run into it would fail at its first file: back to the sources' folders, and say so.
        Settings.DestinationFolder.clear();
        Settings.FollowSourceFolder = true;
        StatusPanel1->setText(Q(DestinationGoneLine(stored.DestinationFolder)));
    }
    Settings.PreviewEnabled = stored.PreviewEnabled && stored.Format == TOutputFormat::Adpcm;
    PushSettingsToControls();
    PrepareGroup->SetOptions(stored.Preparation);
    Settings.Preparation = PrepareGroup->Options();
}
