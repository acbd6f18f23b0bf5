// The "Conversion" page: output format, resolution, mode, destination, output
// names, the gauge and "Start"; its controls mirror TConversionSettings.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "base/Paths.h"
#include "ui/Controls.h"
#include "ui/ListeningController.h"
#include "ui/Main.h"
#include "ui/MainSupport.h"
#include "ui/PieGauge.h"
#include "ui/PreparationGroup.h"
#include "ui/RunController.h"
#include "ui/SetBuildController.h"
#include "ui/SettingsStore.h"
#include "ui/WindowServices.h"

namespace {

// There is no layout here, so adjustSize() must follow the text or the label keeps a default size
// that can cut it off. The width it sets is also what the right-alignment in BuildConversionPage
// reads later. The parent owns the label; without a name the object name stays empty.
QLabel* PlaceLabel(QWidget* parent, const QString& text, int x, int y, const char* name = nullptr) {
    auto* label = new QLabel(text, parent);
    if (name) label->setObjectName(QLatin1String(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

// The parent owns the box. The fixed height of 21 matches most of the controls placed beside these
// boxes, so rows line up without a layout.
QLineEdit* PlaceEdit(QWidget* parent, const char* name, int x, int y, int width) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, y, width, 21);
    return edit;
}

} // namespace

// Creates the controls and gives them their first state. The handlers that copy control changes
// into Settings are attached in ConnectSettings, which uses the pointers set here and so has to
// run afterwards. BesideSourceBox and the buttons are connected here directly.
void TForm1::BuildConversionPage() {
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("&Conversion"));
    auto* pageLayout = new QVBoxLayout(TabSheet2);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new QScrollArea(TabSheet2);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    pageLayout->addWidget(ScrollBox1);

    // The page keeps the positions of its design; the scroll box takes over
    // when the window is made smaller than that.
    ConversionPanel = new QWidget;
    ConversionPanel->setObjectName(QStringLiteral("ConversionPanel"));
    ConversionPanel->setFixedSize(430, 626);
    ScrollBox1->setWidget(ConversionPanel);
    ConversionPanel->installEventFilter(this);
    QWidget* page = ConversionPanel;

    auto* formatPanel = new QFrame(page);
    formatPanel->setObjectName(QStringLiteral("Panel2"));
    formatPanel->setFrameShape(QFrame::Panel);
    formatPanel->setFrameShadow(QFrame::Sunken);
    formatPanel->setGeometry(12, 10, 325, 45);
    PlaceLabel(formatPanel, QStringLiteral("Output Format :"), 16, 16);
    ComboBox1 = new QComboBox(formatPanel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("PCM File"), QStringLiteral("ADPCM Files")});
    // The row number doubles as the TOutputFormat value: this line, ConnectSettings,
    // ComboBox1Select and PageControl1MouseDown all compare the two. The captions above must
    // therefore stay in the order of the enum's values.
    ComboBox1->setCurrentIndex(static_cast<int>(TOutputFormat::Adpcm));
    ComboBox1->setGeometry(108, 12, 149, 21);

    auto* resolution = new QGroupBox(QStringLiteral("Resolution"), page);
    resolution->setObjectName(QStringLiteral("GroupBox1"));
    resolution->setGeometry(12, 68, 81, 97);
    Edit1 = PlaceEdit(resolution, "Edit1", 8, 18, 41);
    // Read-only because the value comes from ListBox1: a press there copies the row's text here,
    // and this box's textChanged handler turns it into Settings.Resolution.
    Edit1->setReadOnly(true);
    Edit1->setText(QStringLiteral("8"));
    auto* bit = PlaceLabel(resolution, QStringLiteral("bit"), 56, 20);
    QFont bitFont = bit->font();
    bitFont.setPixelSize(13);
    bit->setFont(bitFont);
    // PlaceLabel measured the text in the old font, so the label is sized again after the font
    // change.
    bit->adjustSize();
    ListBox1 = new TPressListBox(resolution);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 42, 41, 49);
    ListBox1->addItems({QStringLiteral("8"), QStringLiteral("9")});
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(ListBox1, &TPressListBox::MousePressed, this, [this] { Guarded([this] { ListBox1MouseDown(); }); });

    Predict_Level = new QGroupBox(QStringLiteral("Mode"), page);
    Predict_Level->setObjectName(QStringLiteral("Predict_Level"));
    Predict_Level->setGeometry(112, 69, 225, 97);
    auto* modeLayout = new QVBoxLayout(Predict_Level);
    modeLayout->setContentsMargins(12, 6, 8, 6);
    ModeButtons = new QButtonGroup(this);
    int modeId = 0;
    modeLayout->setSpacing(2);
    // modeId numbers the buttons 0, 1, 2 in this order, and the idToggled handler casts that id
    // straight to TCodingMode. Captions, object names and enum values must therefore keep the same
    // order. The name is looked up before addButton raises the counter.
    for (const char* caption : {"Fast Mode", "Normal Mode", "Best Mode"}) {
        auto* button = new QRadioButton(QString::fromUtf8(caption), Predict_Level);
        static const char* const names[] = {"FastMode", "NormalMode", "BestMode"};
        button->setObjectName(QLatin1String(names[modeId]));
        ModeButtons->addButton(button, modeId++);
        modeLayout->addWidget(button);
    }
    ModeButtons->button(static_cast<int>(TCodingMode::Normal))->setChecked(true);
    ModeButtons->button(static_cast<int>(TCodingMode::Best))->setToolTip(
        QStringLiteral("The smallest error over the whole file; much slower than the others"));

    auto* destination = new QGroupBox(QStringLiteral("Destination Floder"), page);
    destination->setObjectName(QStringLiteral("GroupBox2"));
    destination->setGeometry(12, 182, 325, 80);
    Edit2 = PlaceEdit(destination, "Edit2", 16, 26, 225);
    Edit2->installEventFilter(this);
    // Alt+B plays the chip's lane; Alt+R browses.
    Button1 = new QPushButton(QStringLiteral("B&rowse"), destination);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(248, 24, 69, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    // The way back to writing beside each source once a folder was chosen.
    BesideSourceBox = new QCheckBox(QStringLiteral("Beside each source"), destination);
    BesideSourceBox->setObjectName(QStringLiteral("BesideSourceBox"));
    BesideSourceBox->setGeometry(16, 52, 225, 21);
    BesideSourceBox->setToolTip(QStringLiteral("Write each entry's outputs into its source's own folder"));
    connect(BesideSourceBox, &QCheckBox::toggled, this, [this](bool checked) { Guarded([this, checked] {
        // Set before anything below can change Edit2, because that box's textChanged handler reads
        // this flag to choose between Names.Folder and Settings.DestinationFolder. Were it still
        // false, a folder put there for display would be stored as the chosen destination.
        Settings.FollowSourceFolder = checked;
        if (checked) {
            // The folder of the entry the name boxes show, or none yet.
            Settings.DestinationFolder.clear();
            Names.Folder.clear();
            PushSettingsToControls();
            if (!Playlist.Entries.empty()) DeriveNamesFor(CurrentEntryItem());
        }
        SettingsChanged();
    }); });

    auto* names = new QGroupBox(QStringLiteral("Output File Name"), page);
    names->setObjectName(QStringLiteral("GroupBox3"));
    names->setGeometry(12, 279, 325, 177);
    Label1 = PlaceLabel(names, QStringLiteral("Encoded Output :"), 96, 24, "Label1");
    PlaceLabel(names, QStringLiteral("Binary File:"), 40, 48, "Label3");
    Edit3 = PlaceEdit(names, "Edit3", 94, 44, 163);
    Label5 = PlaceLabel(names, QStringLiteral("Assemblym File:"), 16, 72, "Label5");
    OutputFile3 = PlaceEdit(names, "OutputFile3", 94, 68, 105);
    // The assembler the listing is written for, beside its name.
    ListingSyntaxBox = new QComboBox(names);
    ListingSyntaxBox->setObjectName(QStringLiteral("ListingSyntaxBox"));
    ListingSyntaxBox->setGeometry(201, 67, 58, 23);
    // The enum value travels as item data and the change handler reads it back from there, so
    // unlike in ComboBox1 the row order carries no meaning.
    for (const TListingSyntax syntax : kListingSyntaxes)
        ListingSyntaxBox->addItem(QLatin1String(ListingSyntaxName(syntax)), static_cast<int>(syntax));
    ListingSyntaxBox->setToolTip(QStringLiteral("Assembler the listing is written for: db (CR LF, label as named), "
                                                "defb (z80asm), ca65, gas (GNU as), sdas (sdasz80), dcb (68000 MRI)"));
    // Each dialect names its assembler where it is picked.
    const std::pair<const char*, const char*> assemblers[] = {
        {"db", "DB lines, CR LF, the label as named"}, {"defb", "z80asm"}, {"ca65", "ca65 (cc65)"},
        {"gas", "GNU as"}, {"sdas", "sdasz80 (SDCC)"}, {"dcb", "68000 MRI assemblers"}};
    // Rows are found by caption, so this table need not follow the order of kListingSyntaxes. A
    // caption that is not in the box makes findText return -1 and is passed over.
    for (const auto& [name, assembler] : assemblers)
        if (const int at = ListingSyntaxBox->findText(QLatin1String(name)); at >= 0)
            ListingSyntaxBox->setItemData(at, QString::fromUtf8(assembler), Qt::ToolTipRole);
    File3Disable = new QCheckBox(QStringLiteral("Disable"), names);
    File3Disable->setObjectName(QStringLiteral("File3Disable"));
    File3Disable->setGeometry(263, 68, 60, 21);
    CArrayBox = new QCheckBox(QStringLiteral("C header (.h) beside the listing"), names);
    CArrayBox->setObjectName(QStringLiteral("CArrayBox"));
    CArrayBox->setGeometry(94, 92, 225, 21);
    Label2 = PlaceLabel(names, QStringLiteral("Decoded Output :"), 96, 120, "Label2");
    Label6 = PlaceLabel(names, QStringLiteral("Wave File:"), 40, 144, "Label6");
    OutputFile2 = PlaceEdit(names, "OutputFile2", 94, 140, 163);
    File2Disable = new QCheckBox(QStringLiteral("Disable"), names);
    File2Disable->setObjectName(QStringLiteral("File2Disable"));
    File2Disable->setGeometry(263, 140, 60, 21);
    // The names follow the entry and the settings; typing into them would be lost.
    for (QLineEdit* box : {Edit3, OutputFile3, OutputFile2}) {
        box->setReadOnly(true);
        box->setToolTip(QStringLiteral("Derived from the selected entry's name and the settings"));
    }
    // The page opens with the decoded preview off. Nothing is connected to this new check box yet,
    // so ticking it changes no other control, and OutputFile2 is disabled and coloured by hand
    // below.
    File2Disable->setChecked(true);
    // Labels sit on the baseline of their boxes, right-aligned against them.
    for (QLabel* label : names->findChildren<QLabel*>()) {
        // These two are headings above their boxes, not captions beside one, so they keep the
        // place they were given.
        if (label == Label1 || label == Label2) continue;
        // The right edge lands at x = 92, two pixels before the boxes at 94: a label 60 wide moves
        // to x = 32, one 80 wide to x = 12.
        label->move(92 - label->width(), label->y());
    }
    OutputFile2->setEnabled(false);
    QPalette face = OutputFile2->palette();
    face.setColor(QPalette::Base, palette().color(QPalette::Button));
    OutputFile2->setPalette(face);

    PrepareGroup = new TPreparationGroup(page);
    PrepareGroup->setGeometry(12, 467, 325, 142);

    CGauge1 = new TCGauge(page);
    CGauge1->setObjectName(QStringLiteral("CGauge1"));
    CGauge1->setGeometry(344, 295, 73, 64);
    Button2 = new QPushButton(QStringLiteral("&Start"), page);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(344, 369, 75, 25);
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
    StopButton = new QPushButton(QStringLiteral("S&top"), page);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setGeometry(344, 400, 75, 25);
    StopButton->setEnabled(false);
    connect(StopButton, &QPushButton::clicked, this, [this] { Guarded([this] { StopButtonClick(); }); });
}

// Each handler first stores its control's value in Settings and then announces it. Changes that
// affect the coded result go through the coding lambda, which also refreshes figures and the
// listening panel; the others call just SettingsChanged. Runner, SetBuilder and ListeningControl
// must exist before the first change that reaches coding.
void TForm1::ConnectSettings() {
    // What the listening panel and the playlist's sizes are computed from.
    const auto coding = [this] {
        SettingsChanged();
        // What the last run wrote and measured is no longer what one would.
        if (!Runner->IsRunning() && !SetBuilder->IsRunning()) ForgetRunStatuses(false);
        ShowAllEntryFigures();
        ListeningControl->Refresh();
    };
    // currentIndexChanged also fires when the program changes the row, while activated, connected
    // below, comes from the user alone. For a user's pick Qt sends the index change first, so
    // Settings.Format is up to date when ComboBox1Select runs.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this, coding](int index) {
        Settings.Format = index == static_cast<int>(TOutputFormat::Pcm) ? TOutputFormat::Pcm : TOutputFormat::Adpcm;
        UpdateListingControls();
        coding();
    });
    connect(ComboBox1, &QComboBox::activated, this, [this] { Guarded([this] { ComboBox1Select(); }); });
    connect(Edit1, &QLineEdit::textChanged, this, [this, coding](const QString& text) {
        // Any text other than "9", an empty one included, counts as 8 bits.
        Settings.Resolution = text == QLatin1String("9") ? TResolution::Bits9 : TResolution::Bits8;
        UpdateListingControls();
        coding();
    });
    connect(ModeButtons, &QButtonGroup::idToggled, this, [this, coding](int id, bool checked) {
        // Moving from one mode to another toggles two buttons, the old one off and the new one on.
        // The first of these is ignored, so the mode is stored and the figures are refreshed once.
        if (!checked) return;
        Settings.Mode = static_cast<TCodingMode>(id);
        coding();
        // While Pushing is set the mode is still stored and announced, but the names are not
        // derived again.
        if (!Pushing) Guarded([this] { Predict_LevelClick(); });
    });
    connect(Edit2, &QLineEdit::textChanged, this,
            [this](const QString& text) {
                // While following, an edit that ends nothing changes only what is shown.
                (Settings.FollowSourceFolder ? Names.Folder : Settings.DestinationFolder) = S(text);
                SettingsChanged();
            });
    connect(File3Disable, &QCheckBox::toggled, this, [this](bool checked) {
        // The box says "Disable" and the setting says enabled, so the value is inverted, here and
        // for the preview below.
        Settings.ListingEnabled = !checked;
        SettingsChanged();
        Guarded([this] { File3DisableClick(); });
    });
    connect(CArrayBox, &QCheckBox::toggled, this, [this](bool checked) {
        Settings.CArrayEnabled = checked;
        SettingsChanged();
    });
    connect(ListingSyntaxBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        Settings.ListingSyntax = static_cast<TListingSyntax>(ListingSyntaxBox->itemData(index).toInt());
        SettingsChanged();
    });
    connect(PrepareGroup, &TPreparationGroup::Changed, this, [this, coding] {
        // Compared before the next line overwrites the old options; afterwards the two would be
        // equal and a switch could not be seen.
        const bool switched = Settings.Preparation.Enabled != PrepareGroup->Options().Enabled;
        Settings.Preparation = PrepareGroup->Options();
        // Reads Settings.Preparation.Enabled, so it has to follow the assignment.
        UpdateFileFilter();
        // A prepared source's names are cut at its last dot ("x.flac" gives
        // "x_8N"): the name boxes follow the box.
        if (switched && !Playlist.Entries.empty()) Guarded([this] { DeriveNamesFor(CurrentEntryItem()); });
        coding();
    });
    connect(File2Disable, &QCheckBox::toggled, this, [this](bool checked) {
        Settings.PreviewEnabled = !checked;
        SettingsChanged();
        Guarded([this] { File2DisableClick(); });
    });
}

// Fits the page to a format the user picked. PCM hides the preview controls and greys the mode;
// ADPCM brings them back with the preview choice made earlier.
void TForm1::ComboBox1Select() {
    const bool adpcm = ComboBox1->currentIndex() == static_cast<int>(TOutputFormat::Adpcm);
    // Both formats write 8 and 9 bits (PCM at 9 as a 16-bit wave), so the
    // resolution picked stays, as does every other choice that still
    // applies; the preview is ADPCM's alone and comes back as it was.
    if (ListBox1->count() != 2) {
        ListBox1->clear();
        ListBox1->addItems({QStringLiteral("8"), QStringLiteral("9")});
    }
    // The chosen resolution lives in Edit1, so dropping the highlight in the list loses nothing.
    ListBox1->clearSelection();
    Label1->setText(adpcm ? QStringLiteral("Encoded Output :") : QStringLiteral("PCM Output :"));
    Predict_Level->setEnabled(adpcm);
    if (!adpcm) {
        // The choice is remembered only while the box is enabled. With the preview on, picking PCM
        // stores true, then ticks and disables the box. Picking PCM a second time finds it
        // disabled and skips this; otherwise the forced tick would replace true with false.
        // Returning to ADPCM unticks the box again.
        if (File2Disable->isEnabled()) PreviewUnderAdpcm = !File2Disable->isChecked();
        // Runs the toggled handler when the tick changes, so Settings.PreviewEnabled goes false
        // under PCM as well.
        File2Disable->setChecked(true);
    } else if (PreviewUnderAdpcm) {
        File2Disable->setChecked(!*PreviewUnderAdpcm);
        // Emptied once used, so picking ADPCM again without PCM in between leaves the user's
        // current tick alone.
        PreviewUnderAdpcm.reset();
    }
    File2Disable->setEnabled(adpcm);
    File3Disable->setEnabled(true);
    for (QWidget* preview : {static_cast<QWidget*>(File2Disable), static_cast<QWidget*>(OutputFile2),
                             static_cast<QWidget*>(Label6), static_cast<QWidget*>(Label2)})
        preview->setVisible(adpcm);
    for (QWidget* listing : {static_cast<QWidget*>(File3Disable), static_cast<QWidget*>(OutputFile3),
                             static_cast<QWidget*>(Label5), static_cast<QWidget*>(ListingSyntaxBox)})
        listing->setVisible(true);
    // Must come after the setEnabled(true) above: for PCM at 9 bits it disables File3Disable
    // again.
    UpdateListingControls();
    DeriveNamesFor(CurrentEntryItem());
}

// The grey is written into the box's own palette, so that palette no longer knows the normal
// background. Enabling therefore takes the colour from the application's palette for this kind of
// widget; reading it from the box would bring the grey back.
void TForm1::SetNameBoxEnabled(QLineEdit* box, bool enabled) {
    box->setEnabled(enabled);
    QPalette colours = box->palette();
    colours.setColor(QPalette::Base, enabled ? QApplication::palette(box).color(QPalette::Active, QPalette::Base)
                                             : QColor(192, 192, 192));
    box->setPalette(colours);
}

void TForm1::File2DisableClick() {
    SetNameBoxEnabled(OutputFile2, !File2Disable->isChecked());
    // Names are derived again only when the preview is switched on; switching it off just greys
    // the box.
    if (!File2Disable->isChecked()) DeriveNamesFor(SelectedItem());
}

void TForm1::File3DisableClick() { UpdateListingControls(); }

// Takes format and resolution from Settings, not from the controls, so handlers must store the new
// value before calling it. PCM at 8 bits and ADPCM at 8 or 9 allow a listing; PCM at 9 does not.
void TForm1::UpdateListingControls() {
    // PCM at 9 bits writes no listing, so no C header beside it either.
    const bool possible = !(Settings.Format == TOutputFormat::Pcm && Settings.Resolution == TResolution::Bits9);
    // The user's tick is read but never changed here, so leaving PCM at 9 bits brings the earlier
    // listing choice back.
    const bool listing = possible && !File3Disable->isChecked();
    File3Disable->setEnabled(possible);
    Label5->setEnabled(possible);
    SetNameBoxEnabled(OutputFile3, listing);
    // The C header is written beside the listing, so only with it.
    CArrayBox->setEnabled(listing);
    ListingSyntaxBox->setEnabled(listing);
    const QString why = possible ? QString() : QStringLiteral("PCM at 9 bits writes no listing and no C header");
    for (QWidget* control : {static_cast<QWidget*>(File3Disable), static_cast<QWidget*>(OutputFile3),
                             static_cast<QWidget*>(CArrayBox), static_cast<QWidget*>(ListingSyntaxBox)})
        control->setToolTip(why);
}

void TForm1::ListBox1MouseDown() {
    const auto selected = ListBox1->selectedItems();
    if (selected.isEmpty()) return;
    // A changed text runs the textChanged handler at once, so Settings.Resolution is already new
    // when the names are derived on the next line. Pressing the value already shown sends no
    // change and just derives the names again.
    Edit1->setText(selected.first()->text());
    DeriveNamesFor(CurrentEntryItem());
}

void TForm1::Predict_LevelClick() { DeriveNamesFor(CurrentEntryItem()); }

void TForm1::Button1Click() {
    // The picker opens on the destination when that folder exists.
    const QString current = Edit2->text().trimmed();
    // An empty path means the current folder to QDir, and that exists, so empty text is ruled out
    // first. Empty or missing folders open the picker at the root.
    const QString start =
        !current.isEmpty() && QDir(current).exists() ? QDir(current).absolutePath() : QDir::rootPath();
    const std::optional<QString> chosen = Services.PickFolder(this, start);
    // Following ends; the folder shown, or the one chosen, is the destination.
    Settings.FollowSourceFolder = false;
    // Stored directly because Edit2 sends no change when the picker is cancelled or returns the
    // folder already shown.
    Settings.DestinationFolder = S(Edit2->text());
    if (chosen) Edit2->setText(Q(WithTrailingSeparator(S(*chosen))));
    // The flag is already cleared, so the toggled handler would just repeat that and announce the
    // settings once more.
    const QSignalBlocker block(BesideSourceBox);
    BesideSourceBox->setChecked(false);
    SettingsChanged();
}

// Ends following before the typed character reaches the box. The text shown so far becomes the
// destination, and the textChanged handler, now seeing the flag cleared, stores the edited text in
// DestinationFolder as well.
void TForm1::Edit2KeyPress() {
    Settings.FollowSourceFolder = false;
    Settings.DestinationFolder = S(Edit2->text()); // the key's own change follows

    const QSignalBlocker block(BesideSourceBox);
    BesideSourceBox->setChecked(false);
    SettingsChanged();
}

void TForm1::PageControl1MouseDown() {
    if (PageControl1->currentWidget() == TabSheet2) {
        // The name boxes show the selected entry's names (the top visible
        // entry's only when none is selected), as the listening panel does.
        if (!Playlist.Entries.empty()) DeriveNamesFor(CurrentEntryItem());
        // Keeps the mode group grey under PCM, as ComboBox1Select does. It is never enabled here;
        // that is left to picking ADPCM.
        if (ComboBox1->currentIndex() == static_cast<int>(TOutputFormat::Pcm)) Predict_Level->setEnabled(false);
    }
    // Outside the check above, so the gauge goes back to zero whichever page is showing.
    CGauge1->SetProgress(0);
}
