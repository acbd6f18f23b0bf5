// The "Explorer" page: drive box, folder tree, file list, and adding files
// from it to the playlist.
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "base/Paths.h"
#include "ui/Controls.h"
#include "ui/FileIcons.h"
#include "ui/Main.h"
#include "ui/MainSupport.h"

namespace {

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
        const QString withSep =
            root.endsWith(QLatin1Char('/')) || root.endsWith(QLatin1Char('\\')) ? root : root + QLatin1Char('/');
        if ((folder == root || folder.startsWith(withSep, Qt::CaseInsensitive)) && root.size() > best.size())
            best = root;
    }
    return best;
}

} // namespace

void TForm1::BuildExplorerPage() {
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("&Explorer"));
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
    // A deep folder's name scrolls sideways instead of being cut off.
    DirectoryListBox1->header()->setStretchLastSection(false);
    DirectoryListBox1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    DirectoryListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    leftLayout->addWidget(DirectoryListBox1, 1);

    FilterComboBox1 = new QComboBox(left);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    FilterComboBox1->addItem(QStringLiteral("Windows PCM"), QStringLiteral("*.wav"));
    // Every format the tool reads is offered; the others than wave and raw
    // are read through the preparation, and the item says so.
    FilterComboBox1->addItem(QStringLiteral("Sound files (FLAC, OGG, MP3, AIFF need Preparation)"),
                             QStringLiteral("*.wav *.sam *.flac *.ogg *.opus *.mp3 *.aif *.aiff"));
    FilterComboBox1->setItemData(1, QStringLiteral("Files other than wave and .sam are read with \"Preparation\" "
                                                   "ticked on the Conversion page"),
                                 Qt::ToolTipRole);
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
    FileListBox1->installEventFilter(this);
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
    connect(FilterComboBox1, &QComboBox::activated, this, [this](int) {
        FileSystem->setNameFilters(FilterComboBox1->currentData().toString().split(QLatin1Char(' ')));
    });
    // At start the tree fills in as the folders are read: keep the current
    // folder in view until the user moves the tree.
    auto follow = std::make_shared<QMetaObject::Connection>();
    // The model sorts and the tree lays out new rows on later turns.
    *follow = connect(FolderSystem, &QFileSystemModel::directoryLoaded, this,
                      [this] { QTimer::singleShot(50, DirectoryListBox1, [this] { ScrollToCurrentFolder(); }); });
    const auto stopFollowing = [follow] { QObject::disconnect(*follow); };
    connect(DirectoryListBox1, &QAbstractItemView::pressed, this, stopFollowing);
    connect(DirectoryListBox1->verticalScrollBar(), &QScrollBar::sliderPressed, this, stopFollowing);
    connect(FileListBox1, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded([this] { FileListBox1DblClick(); }); });

    ShowFolder(QDir::currentPath());
}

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
    QTimer::singleShot(0, DirectoryListBox1, [this] { ScrollToCurrentFolder(); });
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
    if (IsAcceptedSourceFile(name, Settings.Preparation.Enabled) && !PlaylistContains(Playlist, name))
        AddToPlaylist(name, path);
}

bool TForm1::ListView1DragOver(QObject*, QObject* source) {
    auto* fileList = qobject_cast<TFileListBox*>(source);
    // Only the file list has a current file; any other source gives no name.
    const std::string name = fileList && fileList == FileListBox1 ? FileNamePart(CurrentFilePath()) : std::string();
    return IsAcceptedSourceFile(name, Settings.Preparation.Enabled) && fileList != nullptr;
}

void TForm1::FileListBox1DragDrop(QObject* sender, QObject* source) {
    if (!qobject_cast<TPlaylistView*>(sender) || !source || qobject_cast<TFileListBox*>(source) != FileListBox1) return;
    const std::string folder = WithTrailingSeparator(S(FileListFolder()));
    const QModelIndex root = FileListBox1->rootIndex();
    // The count is taken anew at every step: adding lets the window work.
    for (int row = 0; row < FileSystem->rowCount(root); ++row) {
        const QModelIndex index = FileSystem->index(row, 0, root);
        if (!FileListBox1->selectionModel()->isSelected(index)) continue;
        const std::string name = S(FileSystem->fileName(index));
        if (IsAcceptedSourceFile(name, Settings.Preparation.Enabled) && !PlaylistContains(Playlist, name))
            AddToPlaylist(name, folder + name);
    }
}

void TForm1::UpdateFileFilter() {
    // Ticking the preparation shows what it can read; unticking it keeps the
    // user's choice (the rows say what needs the preparation).
    const bool on = Settings.Preparation.Enabled;
    if (!on || PreparationWasOn == on) {
        PreparationWasOn = on;
        return;
    }
    PreparationWasOn = on;
    FilterComboBox1->setCurrentIndex(1);
    FileSystem->setNameFilters(FilterComboBox1->currentData().toString().split(QLatin1Char(' ')));
}

void TForm1::ScrollToCurrentFolder() {
    const QModelIndex current = DirectoryListBox1->currentIndex();
    if (!current.isValid()) return;
    DirectoryListBox1->scrollTo(current, QAbstractItemView::PositionAtCenter);
    // Sideways, the name's start must show, not the end of a long row.
    QScrollBar* sideways = DirectoryListBox1->horizontalScrollBar();
    sideways->setValue(sideways->value() + DirectoryListBox1->visualRect(current).left() - 24);
}
