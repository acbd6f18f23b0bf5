#include "ui/Main.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>

#include "base/Paths.h"
#include "core/Messages.h"
#include "core/OutputNaming.h"
#include "core/RunChecks.h"
#include "ui/About.h"
#include "ui/Controls.h"
#include "ui/FileIcons.h"
#include "ui/ListeningController.h"
#include "ui/ListeningPanel.h"
#include "ui/MainSupport.h"
#include "ui/PieGauge.h"
#include "ui/RunController.h"
#include "ui/SetBuildController.h"
#include "ui/SettingsStore.h"
#include "ui/WindowServices.h"

namespace {

// A status-bar panel that asks for a width of its own, or more when its text
// needs it. One with figures is never narrower than its text; another gives
// way when the window is made narrower, cutting its text in the middle, and
// its tooltip then holds the whole text.
class TStatusPanel : public QLabel {
public:
    TStatusPanel(int width, QWidget* parent, bool figures = false) : QLabel(parent), Width(width), Figures(figures) {
        setAlignment(Qt::AlignCenter);
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return QSize(std::max(Width, TextWidth()), QLabel::sizeHint().height()); }
    QSize minimumSizeHint() const override {
        return QSize(Figures ? TextWidth() : 40, QLabel::minimumSizeHint().height());
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            const QString own = toolTip();
            const QString tip = !Cut() ? own : own.isEmpty() ? text() : text() + QStringLiteral("\n\n") + own;
            if (tip.isEmpty()) {
                QToolTip::hideText();
                e->ignore();
            } else {
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, this);
            }
            return true;
        }
        if (e->type() == QEvent::FontChange) updateGeometry();
        return QLabel::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect room = contentsRect().adjusted(3, 0, -3, 0);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(room, Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width()));
    }

private:
    int TextWidth() const { return fontMetrics().horizontalAdvance(text()) + 2 * frameWidth() + 10; }
    bool Cut() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 6; }

    int Width;
    bool Figures;
};

} // namespace

TForm1::TForm1(TWindowServices& services, QWidget* parent)
    : QMainWindow(parent), Services(services), Icons(std::make_unique<TFileIcons>()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kWindowCaption));
    QFont windowFont = font();
    windowFont.setPointSize(8);
    setFont(windowFont);

    SetBuilder = new TSetBuildController(this);
    BuildFileMenu();
    auto* help = menuBar()->addMenu(QStringLiteral("&Help"));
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
    ListView1->addAction(SoundSettingsAction); // the selected rows' own options, from their menu too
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
    StatusPanel3 = new TStatusPanel(240, StatusBar1, true);
    StatusPanel3->setObjectName(QStringLiteral("StatusPanel3"));
    StatusBar1->addPermanentWidget(StatusPanel3, 2);
    RomTotal = new TStatusPanel(170, StatusBar1, true);
    RomTotal->setObjectName(QStringLiteral("RomTotal"));
    RomTotal->setToolTip(QStringLiteral("Bytes of the checked entries' binaries: what the chip's ROM must hold"));
    StatusBar1->addPermanentWidget(RomTotal, 1);
    setStatusBar(StatusBar1);

    connect(PageControl1->PageTabBar(), &TPageTabBar::MousePressed, this,
            [this] { Guarded([this] { PageControl1MouseDown(); }); });
    // Alt+S starts from every page: the button's own mnemonic on its page,
    // this key on the others (both at once would cancel each other).
    StartKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this);
    StartKey->setContext(Qt::WindowShortcut);
    connect(StartKey, &QShortcut::activated, this, [this] {
        if (Button2->isEnabled()) Button2->click();
    });
    const auto startKeyFollows = [this] { StartKey->setEnabled(PageControl1->currentWidget() != TabSheet2); };
    connect(PageControl1, &QTabWidget::currentChanged, this, startKeyFollows);
    startKeyFollows();

    Runner = new TRunController(
        Settings, Playlist, *this, [this](const std::function<void()>& step) { Guarded(step); }, this);
    connect(Runner, &TRunController::Progress, this, [this](int percent) { SetProgress(percent); });
    connect(Runner, &TRunController::EntryConverted, this,
            [this](quint64 id, const TConversionResult& result, const std::optional<TSignalStats>& stats) {
                Tally.Converted(id, result, stats);
            });
    connect(Runner, &TRunController::RunFinished, this, [this] {
        Button2->setEnabled(true);
        StopButton->setEnabled(false);
        PushSettingsToControls();
        SettingsChanged(); // the run may have moved the destination
        Guarded([this] { ShowRunStatuses(); });
        // A gauge part-way tells of a file that did not finish: back to none.
        const bool whole = std::all_of(EntryStatuses.begin(), EntryStatuses.end(), [](const auto& entry) {
            return entry.second.State == TEntryState::Converted || entry.second.State == TEntryState::Skipped;
        });
        if (!whole) CGauge1->SetProgress(0);
        ListeningControl->SetPaused(false);
    });

    connect(SetBuilder, &TSetBuildController::Progress, this, [this](int percent) { CGauge1->SetProgress(percent); });
    connect(SetBuilder, &TSetBuildController::SoundDone, this,
            [this](int sound, const QStringList& errors) { Guarded([&] { SetSoundDone(sound, errors); }); });
    connect(SetBuilder, &TSetBuildController::BuildFinished, this, [this] { Guarded([this] { SetBuildFinished(); }); });

    SaveSoon = new QTimer(this);
    SaveSoon->setSingleShot(true);
    SaveSoon->setInterval(300);
    connect(SaveSoon, &QTimer::timeout, this, &TForm1::SaveSettings);
    ConnectSettings();
    PushSettingsToControls();

    // Room for the listening panel beside the pages, where the screen has it.
    QSize size(1100, 720);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60)).expandedTo(QSize(660, 500));
        resize(size);
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    } else {
        resize(size);
    }

    FormCreate();
    AboutDialog = new TAboutDialog(Services, this);
    AboutDialog->hide();
}

TForm1::~TForm1() {
    // Needed here as well as in closeEvent, because a window can be destroyed without being
    // closed. The run must have ended before the members it works with go.
    Runner->StopAndWait();
    delete ListeningControl; // waits for its worker before the panel goes
    // The models' gatherer threads use the icons: end them first.
    delete FolderSystem;
    // Icons is destroyed once this body ends, so a model deleted any later would outlive it.
    delete FileSystem;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit2 && event->type() == QEvent::KeyPress) {
        // Character keys only: Delete and the cursor keys type nothing.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty() && key->key() != Qt::Key_Delete) Guarded([this] { Edit2KeyPress(); });
    } else if (watched == FileListBox1 && event->type() == QEvent::KeyPress) {
        // Enter adds the selected files, as dragging them does; the current
        // one, as a double click does, when it is the only one.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (FileListBox1->selectionModel()->selectedIndexes().size() > 1)
                Guarded([this] { FileListBox1DragDrop(ListView1, FileListBox1); });
            else
                Guarded([this] { FileListBox1DblClick(); });
            return true;
        }
    } else if (watched == ConversionPanel && event->type() == QEvent::MouseButtonPress) {
        Guarded([this] { ListView1MouseDown(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt sends this event each time the window is shown again; the sizes are set only once, so
    // that the user's own splitter positions stay.
    if (Shown) return;
    Shown = true;
    // The design's widths, once the window has its size.
    Splitter4->setSizes({438, std::max(50, Splitter4->width() - 438 - Splitter4->handleWidth())});
    // Wider than the design's 145: a nested folder's name must be readable.
    ExplorerSplitter->setSizes({200, std::max(50, ExplorerSplitter->width() - 200 - ExplorerSplitter->handleWidth())});
    // Two fifths for the playlist and three for the panel below: a height of 500 gives 200 and
    // 300.
    PlaylistSplitter->setSizes({PlaylistSplitter->height() * 2 / 5, PlaylistSplitter->height() * 3 / 5});
    if (Store) {
        // Stored positions replace the defaults above. For a splitter without a stored value
        // restoreState gets an empty array, fails and leaves the sizes as they are.
        Store->beginGroup(QStringLiteral("Window"));
        for (QSplitter* splitter : {Splitter4, ExplorerSplitter, PlaylistSplitter})
            splitter->restoreState(Store->value(splitter->objectName()).toByteArray());
        Store->endGroup();
    }
}

void TForm1::About2Click() { Services.ExecDialog(*AboutDialog); }

void TForm1::Button2Click() {
    // A run and a set build exclude each other, so either one going on blocks a new start.
    if (Runner->IsRunning() || SetBuilder->IsRunning()) return;
    if (SoundSet) {
        StartSetBuild();
        return;
    }
    // Asked before anything is changed, so a refusal leaves the settings and the buttons as they
    // were.
    if (!SharedOutputsAccepted()) return;
    // A chosen folder is written into with its separator; the box shows it so.
    if (!Playlist.Entries.empty() && !Settings.FollowSourceFolder) {
        Settings.DestinationFolder = WithTrailingSeparator(Settings.DestinationFolder);
        PushSettingsToControls();
    }
    Button2->setEnabled(false);
    StopButton->setEnabled(true);
    // Comes before Start, because converted entries and messages are recorded in the tally as the
    // run goes on.
    BeginTally();
    ListeningControl->SetPaused(true); // the run has the processor
    Runner->Start();
}

bool TForm1::SharedOutputsAccepted() {
    std::vector<std::string> lines;
    // An exception is shown by Guarded and leaves lines empty, which counts as no shared names.
    Guarded([&] { lines = SharedOutputLines(CheckedEntryJobs(Settings, Playlist)); });
    if (lines.empty()) return true;
    return Services.AskToGoOn(this, Q(SharedOutputsQuestion(lines)));
}

void TForm1::StopButtonClick() {
    // Both are told, whichever of them is at work.
    Runner->Stop();
    SetBuilder->Stop();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The question comes first: a cancelled close must leave a run or build going.
    if (!AskAboutUnsavedSet()) {
        event->ignore();
        return;
    }
    // Closing ends a run as Stop does: the file being written is abandoned.
    Runner->StopAndWait();
    SetBuilder->StopAndWait();
    // Saved only after both waits, so that a run no longer changes Settings meanwhile.
    SaveSettings();
    QMainWindow::closeEvent(event);
}

// ---- TConversionHost ----------------------------------------------------

void TForm1::ShowMessage(const std::string& text) {
    Tally.Message(text);
    PushSettingsToControls();
    // Outside runs, selecting an entry again or changing a setting repeats nothing.
    if (SelectingId && !Runner->IsRunning() && !SetBuilder->IsRunning() &&
        (!SaidOfEntry.insert({SelectingId, text}).second || QuietSelection))
        return;
    Services.ShowMessage(this, Q(text));
}

void TForm1::SetProgress(int percent) { CGauge1->SetProgress(percent); }

void TForm1::SelectEntry(const TPlaylistEntry& entry) {
    const TPlaylistEntry copy = entry;
    Tally.TakenUp(copy.Id);
    if (QTreeWidgetItem* item = ItemOfEntry(copy.Id)) {
        ListView1SelectItem(item, true);
        return;
    }
    ShowPlannedNames(Names, SelectPlaylistEntry(EntrySettings(copy.Id), copy, *this), Settings.FollowSourceFolder);
    PushSettingsToControls();
}

void TForm1::MarkEntrySelected(const TPlaylistEntry& entry) {
    QTreeWidgetItem* item = ItemOfEntry(entry.Id);
    // A row already selected is left alone, since making it current could undo a selection of
    // several rows.
    if (item && !item->isSelected()) ListView1->setCurrentItem(item);
}

void TForm1::ProcessPendingMessages() {
    // The conversion itself runs on a worker; the window's own loop keeps
    // turning, so all that is left here is to show the settings as they are.
    PushSettingsToControls();
}

void TForm1::ShowDescription(const TSourceDescription& description) {
    DescribedId = SelectingId ? SelectingId : SelectedId;
    TSourceDescription shown = description;
    // A file that is no wave but that the preparation reads is described as
    // what it is (its full type, its format) rather than by its last letters.
    const int at = FindPlaylistEntry(Playlist, DescribedId);
    const auto figures = EntryFigures.find(DescribedId);
    if (at >= 0 && figures != EntryFigures.end() && figures->second.Readable && !figures->second.Raw &&
        shown.DetailText == "Unknow") {
        const QString name = Q(Playlist.Entries[static_cast<std::size_t>(at)].SourceName);
        shown.FormatText = "File Type:" + S(QFileInfo(name).suffix().toUpper());
        shown.DetailText = figures->second.FormatText;
    }
    StatusPanel1->setText(Q(shown.FormatText));
    StatusPanel2->setText(Q(shown.DetailText));
}

// ---- Settings kept between starts -------------------------------------

void TForm1::KeepSettings(std::unique_ptr<QSettings> store) {
    // The window owns the store from here on; with a null store nothing is read or written. It has
    // to be set before the window is first shown, as showEvent reads the splitter positions only
    // then.
    Store = std::move(store);
    if (!Store) return;
    RestoreStoredSettings();
    const QByteArray geometry = Store->value(QStringLiteral("Window/Geometry")).toByteArray();
    // Without a stored geometry the size and place from the constructor stay.
    if (!geometry.isEmpty()) restoreGeometry(geometry);
}

void TForm1::SettingsChanged() {
    // Starting a running timer begins its 300 ms anew, so changes at 0, 100 and 200 ms lead to one
    // write at 500 ms.
    if (Store) SaveSoon->start();
    if (SoundSet) ShowSetState(); // the set's defaults are the window's settings
}

void TForm1::SaveSettings() {
    SaveSoon->stop();
    if (!Store) return;
    WriteStoredSettings(*Store, WindowOwnSettings ? *WindowOwnSettings : Settings);
    Store->beginGroup(QStringLiteral("Window"));
    Store->setValue(QStringLiteral("Geometry"), saveGeometry());
    for (QSplitter* splitter : {Splitter4, ExplorerSplitter, PlaylistSplitter})
        Store->setValue(splitter->objectName(), splitter->saveState());
    Store->endGroup();
    Store->sync();
}
