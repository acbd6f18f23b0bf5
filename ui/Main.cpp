#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/OutputNaming.h"
#include "core/Paths.h"
#include "core/RunConversion.h"
#include "ui/About.h"
#include "ui/Controls.h"
#include "ui/ErrorDisplay.h"
#include "ui/FileIcons.h"
#include "ui/PieGauge.h"
#include "ui/WindowServices.h"

namespace {

constexpr int kEntryIdRole = Qt::UserRole + 1;

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

std::uint64_t ItemId(const QTreeWidgetItem* item) {
    return item ? item->data(0, kEntryIdRole).toULongLong() : 0;
}

// A status-bar panel that asks for a fixed width but gives way when the
// window is made narrower.
class TStatusPanel : public QLabel {
public:
    TStatusPanel(int width, QWidget* parent) : QLabel(parent), Width(width) {
        setAlignment(Qt::AlignCenter);
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return QSize(Width, QLabel::sizeHint().height()); }

private:
    int Width;
};

// The volumes the drive box offers: drive letters on Windows, mount points
// elsewhere.
QStringList VolumeRoots() {
#ifdef _WIN32
    QStringList roots;
    for (const QFileInfo& drive : QDir::drives()) roots << QDir::toNativeSeparators(drive.absoluteFilePath());
    return roots;
#else
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady()) roots << volume.rootPath();
    roots << QDir::rootPath();
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end());
    return roots;
#endif
}

// The volume that holds a folder: the longest root that is a prefix of it.
QString VolumeOf(const QStringList& roots, const QString& folder) {
    QString best = QDir::rootPath();
    for (const QString& root : roots) {
        const QString withSep = root.endsWith(QLatin1Char('/')) || root.endsWith(QLatin1Char('\\'))
                                    ? root
                                    : root + QLatin1Char('/');
        if ((folder == root || folder.startsWith(withSep, Qt::CaseInsensitive)) && root.size() > best.size())
            best = root;
    }
    return best;
}

QLabel* PlaceLabel(QWidget* parent, const QString& text, int x, int y, const char* name = nullptr) {
    auto* label = new QLabel(text, parent);
    if (name) label->setObjectName(QLatin1String(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLineEdit* PlaceEdit(QWidget* parent, const char* name, int x, int y, int width) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, y, width, 21);
    return edit;
}

} // namespace

template <class F> void TForm1::Guarded(F&& handler) {
    try {
        handler();
    } catch (...) {
        ShowEscapedException(Services, this, std::current_exception());
    }
}

TForm1::TForm1(TWindowServices& services, QWidget* parent)
    : QMainWindow(parent), Services(services), Icons(std::make_unique<TFileIcons>()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kWindowCaption));
    QFont windowFont = font();
    windowFont.setPointSize(8);
    setFont(windowFont);

    auto* help = menuBar()->addMenu(QStringLiteral("Help"));
    About2 = help->addAction(QStringLiteral("About"));
    About2->setObjectName(QStringLiteral("About2"));
    connect(About2, &QAction::triggered, this, [this] { Guarded([this] { About2Click(); }); });

    Splitter4 = new QSplitter(Qt::Horizontal, this);
    Splitter4->setObjectName(QStringLiteral("Splitter4"));
    Splitter4->setHandleWidth(3);
    Splitter4->setChildrenCollapsible(false);
    setCentralWidget(Splitter4);

    PageControl1 = new TPageControl(Splitter4);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    PageControl2 = new TPageControl(Splitter4);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    PageControl2->setTabPosition(QTabWidget::South);
    PageControl2->setMinimumWidth(50);
    Splitter4->addWidget(PageControl1);
    Splitter4->addWidget(PageControl2);
    Splitter4->setStretchFactor(0, 0);
    Splitter4->setStretchFactor(1, 1);

    BuildExplorerPage();
    BuildConversionPage();
    BuildPlaylistPage();
    PageControl1->setCurrentWidget(TabSheet1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    StatusBar1->setFixedHeight(22);
    StatusPanel1 = new TStatusPanel(500, StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel2 = new TStatusPanel(50, StatusBar1);
    StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
    StatusBar1->addWidget(StatusPanel1, 10);
    StatusBar1->addWidget(StatusPanel2, 3);
    setStatusBar(StatusBar1);

    connect(PageControl1->PageTabBar(), &TPageTabBar::MousePressed, this,
            [this] { Guarded([this] { PageControl1MouseDown(); }); });

    ConnectSettings();
    PushSettingsToControls();

    resize(660, 500);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    FormCreate();
    AboutDialog = new TAboutDialog(Services, this);
    AboutDialog->hide();
}

TForm1::~TForm1() {
    // The models' gatherer threads use the icons: end them first.
    delete FolderSystem;
    delete FileSystem;
}

void TForm1::BuildExplorerPage() {
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Explorer"));
    auto* pageLayout = new QHBoxLayout(TabSheet1);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    auto* splitter = ExplorerSplitter = new QSplitter(Qt::Horizontal, TabSheet1);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    pageLayout->addWidget(splitter);

    auto* left = new QWidget(splitter);
    left->setObjectName(QStringLiteral("Panel1"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(4);

    DriveComboBox1 = new QComboBox(left);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->addItems(VolumeRoots());
    // Long mount points must not widen the panel.
    DriveComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DriveComboBox1->setMinimumContentsLength(6);
    leftLayout->addWidget(DriveComboBox1);

    FolderSystem = new QFileSystemModel(this);
    FolderSystem->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    FolderSystem->setRootPath(QString());
    FolderSystem->setIconProvider(Icons.get());
    DirectoryListBox1 = new QTreeView(left);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(FolderSystem);
    for (int column = 1; column < FolderSystem->columnCount(); ++column) DirectoryListBox1->hideColumn(column);
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setIndentation(12);
    DirectoryListBox1->setUniformRowHeights(true);
    DirectoryListBox1->setIconSize(QSize(16, 16));
    DirectoryListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    leftLayout->addWidget(DirectoryListBox1, 1);

    FilterComboBox1 = new QComboBox(left);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    FilterComboBox1->addItem(QStringLiteral("Windows PCM"), QStringLiteral("*.wav"));
    leftLayout->addWidget(FilterComboBox1);

    auto* group = new QGroupBox(QStringLiteral("File List"), splitter);
    group->setObjectName(QStringLiteral("GroupBox4"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(4, 4, 4, 4);
    FileSystem = new QFileSystemModel(this);
    // Files only, whatever their attributes; the mask matches in any case.
    FileSystem->setFilter(QDir::Files | QDir::Hidden | QDir::System);
    FileSystem->setNameFilterDisables(false);
    FileSystem->setNameFilters({FilterComboBox1->currentData().toString()});
    FileSystem->setReadOnly(true);
    FileSystem->setIconProvider(Icons.get());
    FileListBox1 = new TFileListBox(group);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setModel(FileSystem);
    FileListBox1->setIconSize(QSize(16, 16));
    QPalette white = FileListBox1->palette();
    white.setColor(QPalette::Base, Qt::white);
    FileListBox1->setPalette(white);
    groupLayout->addWidget(FileListBox1);

    splitter->addWidget(left);
    splitter->addWidget(group);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    connect(DriveComboBox1, &QComboBox::activated, this, [this](int) {
        const QString drive = DriveComboBox1->currentText();
        FolderSystem->setRootPath(drive);
        DirectoryListBox1->setRootIndex(FolderSystem->index(drive));
        DirectoryListBox1->setCurrentIndex(QModelIndex());
        SetFileListFolder(drive);
    });
    // Only the user's pick moves the file list: the tree's current row also
    // shifts on its own when folders beside it appear or vanish.
    const auto openFolder = [this](const QModelIndex& picked) {
        if (picked.isValid()) SetFileListFolder(FolderSystem->filePath(picked));
    };
    connect(DirectoryListBox1, &QAbstractItemView::clicked, this, openFolder);
    connect(DirectoryListBox1, &QAbstractItemView::activated, this, openFolder);
    connect(FilterComboBox1, &QComboBox::activated, this,
            [this](int) { FileSystem->setNameFilters({FilterComboBox1->currentData().toString()}); });
    connect(FileListBox1, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded([this] { FileListBox1DblClick(); }); });

    ShowFolder(QDir::currentPath());
}

void TForm1::BuildConversionPage() {
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Conversion"));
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
    ConversionPanel->setFixedSize(430, 428);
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
    ComboBox1->setCurrentIndex(kFormatAdpcm);
    ComboBox1->setGeometry(108, 12, 149, 21);

    auto* resolution = new QGroupBox(QStringLiteral("Resolution"), page);
    resolution->setObjectName(QStringLiteral("GroupBox1"));
    resolution->setGeometry(12, 68, 81, 97);
    Edit1 = PlaceEdit(resolution, "Edit1", 8, 18, 41);
    Edit1->setReadOnly(true);
    Edit1->setText(QStringLiteral("8"));
    auto* bit = PlaceLabel(resolution, QStringLiteral("bit"), 56, 20);
    QFont bitFont = bit->font();
    bitFont.setPixelSize(13);
    bit->setFont(bitFont);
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
    for (const char* caption : {"Fast Mode", "Normal Mode"}) {
        auto* button = new QRadioButton(QString::fromUtf8(caption), Predict_Level);
        button->setObjectName(modeId == 0 ? QStringLiteral("FastMode") : QStringLiteral("NormalMode"));
        ModeButtons->addButton(button, modeId++);
        modeLayout->addWidget(button);
    }
    ModeButtons->button(kModeNormal)->setChecked(true);

    auto* destination = new QGroupBox(QStringLiteral("Destination Floder"), page);
    destination->setObjectName(QStringLiteral("GroupBox2"));
    destination->setGeometry(12, 182, 325, 65);
    Edit2 = PlaceEdit(destination, "Edit2", 16, 26, 225);
    Edit2->installEventFilter(this);
    Button1 = new QPushButton(QStringLiteral("Browse"), destination);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(248, 24, 69, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });

    auto* names = new QGroupBox(QStringLiteral("Output File Name"), page);
    names->setObjectName(QStringLiteral("GroupBox3"));
    names->setGeometry(12, 264, 325, 153);
    Label1 = PlaceLabel(names, QStringLiteral("Encoded Output :"), 96, 24, "Label1");
    PlaceLabel(names, QStringLiteral("Binary File:"), 40, 48, "Label3");
    Edit3 = PlaceEdit(names, "Edit3", 94, 44, 163);
    Label5 = PlaceLabel(names, QStringLiteral("Assemblym File:"), 16, 72, "Label5");
    OutputFile3 = PlaceEdit(names, "OutputFile3", 94, 68, 163);
    File3Disable = new QCheckBox(QStringLiteral("Disable"), names);
    File3Disable->setObjectName(QStringLiteral("File3Disable"));
    File3Disable->setGeometry(263, 68, 60, 21);
    Label2 = PlaceLabel(names, QStringLiteral("Decoded Output :"), 96, 96, "Label2");
    Label6 = PlaceLabel(names, QStringLiteral("Wave File:"), 40, 120, "Label6");
    OutputFile2 = PlaceEdit(names, "OutputFile2", 94, 116, 163);
    File2Disable = new QCheckBox(QStringLiteral("Disable"), names);
    File2Disable->setObjectName(QStringLiteral("File2Disable"));
    File2Disable->setGeometry(263, 116, 60, 21);
    File2Disable->setChecked(true);
    // Labels sit on the baseline of their boxes, right-aligned against them.
    for (QLabel* label : names->findChildren<QLabel*>()) {
        if (label == Label1 || label == Label2) continue;
        label->move(92 - label->width(), label->y());
    }
    OutputFile2->setEnabled(false);
    QPalette face = OutputFile2->palette();
    face.setColor(QPalette::Base, palette().color(QPalette::Button));
    OutputFile2->setPalette(face);

    CGauge1 = new TCGauge(page);
    CGauge1->setObjectName(QStringLiteral("CGauge1"));
    CGauge1->setGeometry(344, 308, 73, 64);
    Button2 = new QPushButton(QStringLiteral("Start"), page);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(344, 383, 75, 25);
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
}

void TForm1::BuildPlaylistPage() {
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl2->addTab(TabSheet3, QStringLiteral("Playlist"));
    auto* layout = new QVBoxLayout(TabSheet3);
    layout->setContentsMargins(0, 0, 0, 0);
    ListView1 = new TPlaylistView(TabSheet3);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({QString(), QStringLiteral("Name"), QStringLiteral("Path")});
    ListView1->setRootIsDecorated(false);
    ListView1->setIndentation(0);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setUniformRowHeights(true);
    ListView1->setMinimumWidth(50);
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    ListView1->header()->resizeSection(0, 22);
    ListView1->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ListView1->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The selected row stays highlighted when the list loses the focus.
    QPalette keep = ListView1->palette();
    keep.setColor(QPalette::Inactive, QPalette::Highlight, keep.color(QPalette::Active, QPalette::Highlight));
    keep.setColor(QPalette::Inactive, QPalette::HighlightedText,
                  keep.color(QPalette::Active, QPalette::HighlightedText));
    ListView1->setPalette(keep);
    layout->addWidget(ListView1);

    ListView1->DragOver = [this](QObject* source) {
        bool accept = false;
        Guarded([&] { accept = ListView1DragOver(ListView1, source); });
        return accept;
    };
    ListView1->DragDrop = [this](QObject* source) { Guarded([&] { FileListBox1DragDrop(ListView1, source); }); };
    ListView1->KeyDown = [this](QKeyEvent* event) { Guarded([&] { ListView1KeyDown(event->key()); }); };
    ListView1->MouseDown = [this](Qt::MouseButton) { Guarded([this] { ListView1MouseDown(); }); };
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(ListView1, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { OnItemChanged(item, column); });
}

void TForm1::ConnectSettings() {
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) { Settings.OutputFormat = index; });
    connect(ComboBox1, &QComboBox::activated, this, [this] { Guarded([this] { ComboBox1Select(); }); });
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) { Settings.Resolution = S(text); });
    connect(ModeButtons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked) return;
        Settings.Mode = id;
        if (!Pushing) Guarded([this] { Predict_LevelClick(); });
    });
    connect(Edit2, &QLineEdit::textChanged, this,
            [this](const QString& text) { Settings.DestinationFolder = S(text); });
    connect(Edit3, &QLineEdit::textChanged, this, [this](const QString& text) { Settings.BinaryName = S(text); });
    connect(OutputFile3, &QLineEdit::textChanged, this,
            [this](const QString& text) { Settings.ListingName = S(text); });
    connect(OutputFile2, &QLineEdit::textChanged, this,
            [this](const QString& text) { Settings.PreviewName = S(text); });
    connect(File3Disable, &QCheckBox::toggled, this, [this](bool checked) {
        Settings.ListingEnabled = !checked;
        Guarded([this] { File3DisableClick(); });
    });
    connect(File2Disable, &QCheckBox::toggled, this, [this](bool checked) {
        Settings.PreviewEnabled = !checked;
        Guarded([this] { File2DisableClick(); });
    });
}

void TForm1::PushSettingsToControls() {
    Pushing = true;
    auto setText = [](QLineEdit* edit, const std::string& text) {
        const QString value = Q(text);
        if (edit->text() != value) {
            const QSignalBlocker block(edit);
            edit->setText(value);
        }
    };
    {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(Settings.OutputFormat);
    }
    setText(Edit1, Settings.Resolution);
    if (QAbstractButton* mode = ModeButtons->button(Settings.Mode); mode && !mode->isChecked()) {
        const QSignalBlocker block(ModeButtons);
        mode->setChecked(true);
    }
    setText(Edit2, Settings.DestinationFolder);
    setText(Edit3, Settings.BinaryName);
    setText(OutputFile3, Settings.ListingName);
    setText(OutputFile2, Settings.PreviewName);
    Pushing = false;
    // A changed check state runs the box's handler, as any change by the window does.
    if (File3Disable->isChecked() == Settings.ListingEnabled) File3Disable->setChecked(!Settings.ListingEnabled);
    if (File2Disable->isChecked() == Settings.PreviewEnabled) File2Disable->setChecked(!Settings.PreviewEnabled);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit2 && event->type() == QEvent::KeyPress) {
        // Character keys only: Delete and the cursor keys type nothing.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty() && key->key() != Qt::Key_Delete) Guarded([this] { Edit2KeyPress(); });
    } else if (watched == ConversionPanel && event->type() == QEvent::MouseButtonPress) {
        Guarded([this] { ListView1MouseDown(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (Shown) return;
    Shown = true;
    // The design's widths, once the window has its size.
    Splitter4->setSizes({438, std::max(50, Splitter4->width() - 438 - Splitter4->handleWidth())});
    ExplorerSplitter->setSizes({145, std::max(50, ExplorerSplitter->width() - 145 - ExplorerSplitter->handleWidth())});
}

// ---- explorer ----------------------------------------------------------

void TForm1::ShowFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList roots;
    for (int i = 0; i < DriveComboBox1->count(); ++i) roots << DriveComboBox1->itemText(i);
    const QString drive = VolumeOf(roots, clean);
    if (const int at = DriveComboBox1->findText(drive); at >= 0) DriveComboBox1->setCurrentIndex(at);
    DirectoryListBox1->setRootIndex(FolderSystem->index(drive));
    const QModelIndex here = FolderSystem->index(clean);
    for (QModelIndex up = here.parent(); up.isValid(); up = up.parent()) DirectoryListBox1->expand(up);
    {
        const QSignalBlocker block(DirectoryListBox1->selectionModel());
        DirectoryListBox1->setCurrentIndex(here);
    }
    // The folder list lays out its expanded rows on its next turn.
    QTimer::singleShot(0, DirectoryListBox1, [this] {
        DirectoryListBox1->scrollTo(DirectoryListBox1->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    SetFileListFolder(clean);
}

void TForm1::SetFileListFolder(const QString& folder) {
    FileListBox1->setRootIndex(FileSystem->setRootPath(folder));
    FileSystem->sort(0, Qt::AscendingOrder);
}

QString TForm1::FileListFolder() const { return QDir::toNativeSeparators(FileSystem->rootPath()); }

std::string TForm1::CurrentFilePath() const {
    const QModelIndex current = FileListBox1->currentIndex();
    if (!current.isValid() || !FileListBox1->selectionModel()->isSelected(current)) return std::string();
    return WithTrailingSeparator(S(FileListFolder())) + S(FileSystem->fileName(current));
}

void TForm1::FileListBox1DblClick() {
    const std::string path = CurrentFilePath();
    const std::string name = FileNamePart(path);
    if (IsAcceptedSoundFile(name) && !PlaylistContains(Playlist, name)) AddToPlaylist(name, path);
}

bool TForm1::ListView1DragOver(QObject*, QObject* source) {
    auto* fileList = qobject_cast<TFileListBox*>(source);
    // Only the file list has a current file; any other source gives no name.
    const std::string name = fileList && fileList == FileListBox1 ? FileNamePart(CurrentFilePath()) : std::string();
    return IsAcceptedSoundFile(name) && fileList != nullptr;
}

void TForm1::FileListBox1DragDrop(QObject* sender, QObject* source) {
    if (!qobject_cast<TPlaylistView*>(sender) || !source || qobject_cast<TFileListBox*>(source) != FileListBox1)
        return;
    const std::string folder = WithTrailingSeparator(S(FileListFolder()));
    const QModelIndex root = FileListBox1->rootIndex();
    // The count is taken anew at every step: adding lets the window work.
    for (int row = 0; row < FileSystem->rowCount(root); ++row) {
        const QModelIndex index = FileSystem->index(row, 0, root);
        if (!FileListBox1->selectionModel()->isSelected(index)) continue;
        const std::string name = S(FileSystem->fileName(index));
        if (IsAcceptedSoundFile(name) && !PlaylistContains(Playlist, name)) AddToPlaylist(name, folder + name);
    }
}

// ---- playlist ------------------------------------------------------------

void TForm1::AddToPlaylist(const std::string& name, const std::string& path) {
    TPlaylistEntry& entry = AppendPlaylistEntry(Playlist, name, path);
    entry.Checked = false; // checked once it has been selected
    const std::uint64_t id = entry.Id;

    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled |
                   Qt::ItemNeverHasChildren);
    item->setCheckState(0, Qt::Unchecked);
    item->setText(1, Q(name));
    item->setText(2, Q(path));
    item->setData(0, kEntryIdRole, QVariant::fromValue<qulonglong>(id));
    {
        const QSignalBlocker block(ListView1);
        ListView1->addTopLevelItem(item);
    }
    ListView1->setCurrentItem(item);
    if (QTreeWidgetItem* added = ItemOfEntry(id)) added->setCheckState(0, Qt::Checked);
}

QTreeWidgetItem* TForm1::ItemOfEntry(std::uint64_t id) const {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ItemId(ListView1->topLevelItem(i)) == id) return ListView1->topLevelItem(i);
    return nullptr;
}

const TPlaylistEntry* TForm1::EntryOfItem(QTreeWidgetItem* item) const {
    const int at = FindPlaylistEntry(Playlist, ItemId(item));
    return at < 0 ? nullptr : &Playlist.Entries[static_cast<std::size_t>(at)];
}

QTreeWidgetItem* TForm1::SelectedItem() const {
    const auto items = ListView1->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

QTreeWidgetItem* TForm1::TopVisibleItem() const {
    if (ListView1->topLevelItemCount() == 0) return nullptr;
    if (QTreeWidgetItem* top = ListView1->itemAt(QPoint(1, 1))) return top;
    return ListView1->topLevelItem(0);
}

QTreeWidgetItem* TForm1::CurrentEntryItem() const {
    if (QTreeWidgetItem* selected = SelectedItem()) return selected;
    return TopVisibleItem();
}

void TForm1::DeriveNamesFor(QTreeWidgetItem* item) {
    const TPlaylistEntry* entry = EntryOfItem(item);
    if (!entry) return;
    const TPlaylistEntry copy = *entry; // the reaction may let the window change the list
    DeriveOutputNames(Settings, copy, *this);
    PushSettingsToControls();
}

void TForm1::OnSelectionChanged() {
    if (RemovingRow) return;
    QTreeWidgetItem* now = SelectedItem();
    const std::uint64_t id = ItemId(now);
    if (id == SelectedId) return;
    SelectedId = id;
    // Only a newly selected row reacts; losing the selection does nothing.
    if (now) Guarded([&] { ListView1SelectItem(now, true); });
}

void TForm1::OnItemChanged(QTreeWidgetItem* item, int column) {
    if (column != 0) return;
    const int at = FindPlaylistEntry(Playlist, ItemId(item));
    if (at >= 0) Playlist.Entries[static_cast<std::size_t>(at)].Checked = item->checkState(0) == Qt::Checked;
}

void TForm1::ListView1SelectItem(QTreeWidgetItem* item, bool selected) {
    if (!selected) return;
    const TPlaylistEntry* entry = EntryOfItem(item);
    if (!entry) return;
    const TPlaylistEntry copy = *entry;
    SelectPlaylistEntry(Settings, copy, *this);
    PushSettingsToControls();
}

void TForm1::ListView1KeyDown(int key) {
    if (key != Qt::Key_Delete) return;
    QTreeWidgetItem* item = SelectedItem();
    if (!item) return;
    const std::uint64_t id = ItemId(item);
    RemovingRow = true;
    delete item;
    // The window selects no other row in its place.
    ListView1->clearSelection();
    SelectedId = 0;
    RemovingRow = false;
    const int at = FindPlaylistEntry(Playlist, id);
    if (at >= 0) Playlist.Entries.erase(Playlist.Entries.begin() + at);
}

void TForm1::ListView1MouseDown() { CGauge1->SetProgress(0); }

// ---- conversion settings ------------------------------------------------

void TForm1::FormCreate() {
    Settings.FollowSourceFolder = true;
}

void TForm1::ComboBox1Select() {
    const bool adpcm = ComboBox1->currentIndex() == kFormatAdpcm;
    ListBox1->clear();
    ListBox1->addItem(QStringLiteral("8"));
    if (adpcm) ListBox1->addItem(QStringLiteral("9"));
    ListBox1->clearSelection();
    if (adpcm) {
        Edit1->setText(QStringLiteral("8"));
        Label1->setText(QStringLiteral("Encoded Output :"));
    } else {
        Predict_Level->setEnabled(false);
        Label1->setText(QStringLiteral("PCM Output :"));
    }
    File2Disable->setChecked(true);
    File3Disable->setChecked(false);
    File2Disable->setEnabled(adpcm);
    File3Disable->setEnabled(true);
    for (QWidget* preview : {static_cast<QWidget*>(File2Disable), static_cast<QWidget*>(OutputFile2),
                             static_cast<QWidget*>(Label6), static_cast<QWidget*>(Label2)})
        preview->setVisible(adpcm);
    for (QWidget* listing :
         {static_cast<QWidget*>(File3Disable), static_cast<QWidget*>(OutputFile3), static_cast<QWidget*>(Label5)})
        listing->setVisible(true);
    if (adpcm) Predict_Level->setEnabled(true);
    DeriveNamesFor(CurrentEntryItem());
}

void TForm1::SetNameBoxEnabled(QLineEdit* box, bool enabled) {
    box->setEnabled(enabled);
    QPalette colours = box->palette();
    colours.setColor(QPalette::Base, enabled ? QApplication::palette(box).color(QPalette::Active, QPalette::Base)
                                             : QColor(192, 192, 192));
    box->setPalette(colours);
}

void TForm1::File2DisableClick() {
    SetNameBoxEnabled(OutputFile2, !File2Disable->isChecked());
    if (!File2Disable->isChecked()) DeriveNamesFor(SelectedItem());
}

void TForm1::File3DisableClick() { SetNameBoxEnabled(OutputFile3, !File3Disable->isChecked()); }

void TForm1::ListBox1MouseDown() {
    const auto selected = ListBox1->selectedItems();
    if (selected.isEmpty()) return;
    Edit1->setText(selected.first()->text());
    DeriveNamesFor(CurrentEntryItem());
}

void TForm1::Predict_LevelClick() { DeriveNamesFor(CurrentEntryItem()); }

void TForm1::Button1Click() {
    // The picker always opens on the root, whatever the folder box holds.
    const std::optional<QString> chosen = Services.PickFolder(this, QDir::rootPath());
    if (chosen) Edit2->setText(Q(WithTrailingSeparator(S(*chosen))));
    Settings.FollowSourceFolder = false;
}

void TForm1::Edit2KeyPress() { Settings.FollowSourceFolder = false; }

void TForm1::PageControl1MouseDown() {
    if (PageControl1->currentWidget() == TabSheet2) {
        if (!Playlist.Entries.empty()) DeriveNamesFor(TopVisibleItem());
        if (ComboBox1->currentIndex() == kFormatPcm) Predict_Level->setEnabled(false);
    }
    CGauge1->SetProgress(0);
}

void TForm1::About2Click() { Services.ExecDialog(*AboutDialog); }

void TForm1::Button2Click() {
    Button2->setEnabled(false);
    try {
        RunConversion(Context, Settings, Playlist, *this);
    } catch (...) {
        Button2->setEnabled(true);
        PushSettingsToControls();
        throw;
    }
    Button2->setEnabled(true);
    PushSettingsToControls();
}

// ---- TConversionHost ----------------------------------------------------

void TForm1::ShowMessage(const std::string& text) {
    PushSettingsToControls();
    Services.ShowMessage(this, Q(text));
}

void TForm1::SetProgress(int percent) { CGauge1->SetProgress(percent); }

void TForm1::SelectEntry(const TPlaylistEntry& entry) {
    const TPlaylistEntry copy = entry;
    if (QTreeWidgetItem* item = ItemOfEntry(copy.Id)) {
        ListView1SelectItem(item, true);
        return;
    }
    SelectPlaylistEntry(Settings, copy, *this);
    PushSettingsToControls();
}

void TForm1::MarkEntrySelected(const TPlaylistEntry& entry) {
    QTreeWidgetItem* item = ItemOfEntry(entry.Id);
    if (item && !item->isSelected()) ListView1->setCurrentItem(item);
}

void TForm1::ProcessPendingMessages() {
    PushSettingsToControls();
    QCoreApplication::processEvents();
}

void TForm1::ShowDescription(const TSourceDescription& description) {
    StatusPanel1->setText(Q(description.FormatText));
    StatusPanel2->setText(Q(description.DetailText));
}
