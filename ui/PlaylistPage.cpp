// The "Playlist" page: the checkable list of sources and its reactions.
#include <QScopedValueRollback>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/OutputNaming.h"
#include "ui/Controls.h"
#include "ui/ListeningController.h"
#include "ui/ListeningPanel.h"
#include "ui/Main.h"
#include "ui/MainSupport.h"
#include "ui/PieGauge.h"
#include "ui/RunController.h"

// Builds the page from the top down, then hooks up the list. The view reports drags, keys and
// mouse presses through function members, and most handlers run inside Guarded, so an exception
// ends in the error display instead of passing through Qt's event code. The selection and check
// signals are connected last, when the list is fully set up.
void TForm1::BuildPlaylistPage() {
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl2->addTab(TabSheet3, QStringLiteral("&Playlist"));
    auto* layout = new QVBoxLayout(TabSheet3);
    layout->setContentsMargins(0, 0, 0, 0);
    // The playlist above, the listening panel of its selected entry below.
    PlaylistSplitter = new QSplitter(Qt::Vertical, TabSheet3);
    PlaylistSplitter->setObjectName(QStringLiteral("PlaylistSplitter"));
    PlaylistSplitter->setHandleWidth(3);
    // Neither pane can be dragged down to nothing.
    PlaylistSplitter->setChildrenCollapsible(false);
    ListView1 = new TPlaylistView(PlaylistSplitter);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(kColumnCount);
    // The labels follow the order of the kColumn values. Moving the path section further down
    // changes just where it is drawn: the column numbers used with items stay the same.
    ListView1->setHeaderLabels({QString(), QStringLiteral("Name"), QStringLiteral("Path"), QStringLiteral("Duration"),
                                QStringLiteral("Format"), QStringLiteral("Size"), QStringLiteral("Status"),
                                QStringLiteral("SNR")});
    ListView1->setRootIsDecorated(false);
    ListView1->setIndentation(0);
    // Several rows at once, to check, uncheck or delete them together.
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setUniformRowHeights(true);
    ListView1->setMinimumWidth(50);
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    ListView1->header()->resizeSection(0, 22);
    // A long name is cut in its middle (whole in its tooltip) and its column
    // can be widened: the figures stay in view.
    ListView1->setTextElideMode(Qt::ElideMiddle);
    ListView1->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    ListView1->header()->resizeSection(1, 150);
    ListView1->header()->setSectionResizeMode(2, QHeaderView::Interactive);
    ListView1->header()->resizeSection(2, 300);
    for (int column = kColumnDuration; column < kColumnCount; ++column)
        ListView1->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // The long path goes last, so that the figures stay in view.
    ListView1->header()->moveSection(ListView1->header()->visualIndex(kColumnPath), kColumnCount - 1);
    ListView1->headerItem()->setToolTip(kColumnSize,
                                        QStringLiteral("Bytes of the binary: what the chip's ROM must hold"));
    // The selected row stays highlighted when the list loses the focus.
    QPalette keep = ListView1->palette();
    keep.setColor(QPalette::Inactive, QPalette::Highlight, keep.color(QPalette::Active, QPalette::Highlight));
    keep.setColor(QPalette::Inactive, QPalette::HighlightedText,
                  keep.color(QPalette::Active, QPalette::HighlightedText));
    ListView1->setPalette(keep);
    PlaylistSplitter->addWidget(ListView1);
    layout->addWidget(PlaylistSplitter);
    BuildListeningPanel();

    // The answer starts as false, so a handler that throws refuses the drop.
    ListView1->DragOver = [this](QObject* source) {
        bool accept = false;
        Guarded([&] { accept = ListView1DragOver(ListView1, source); });
        return accept;
    };
    ListView1->DragDrop = [this](QObject* source) { Guarded([&] { FileListBox1DragDrop(ListView1, source); }); };
    // A key whose handler throws is likewise reported as not taken.
    ListView1->KeyDown = [this](QKeyEvent* event) {
        bool taken = false;
        Guarded([&] { taken = ListView1KeyDown(event->key()); });
        return taken;
    };
    // Rows are reordered by drag, but not while a run walks them.
    ListView1->CanMove = [this] { return !Runner->IsRunning(); };
    ListView1->MoveTo = [this](QPoint at) { Guarded([&] { MoveSelectedTo(at); }); };
    // Makes an entry of the list's context menu. The list is the action's parent and so deletes
    // it; the handler is copied into the connection and outlives this call.
    const auto action = [this](const QString& text, const char* name, auto handler) {
        auto* added = new QAction(text, ListView1);
        added->setObjectName(QLatin1String(name));
        connect(added, &QAction::triggered, this, [this, handler] { Guarded(handler); });
        ListView1->addAction(added);
        return added;
    };
    CheckAction = action(QStringLiteral("Check"), "CheckAction", [this] { CheckSelected(true); });
    UncheckAction = action(QStringLiteral("Uncheck"), "UncheckAction", [this] { CheckSelected(false); });
    // The text after the tab is shown as the key but registers no shortcut: ListView1KeyDown
    // handles Delete.
    DeleteAction = action(QStringLiteral("Delete\tDel"), "DeleteAction",
                          [this] { RemoveEntries(ListView1->selectedItems()); });
    ClearAction = action(QStringLiteral("Clear"), "ClearAction", [this] {
        // The rows are gathered first, because deleting them while counting would shift the
        // indexes.
        QList<QTreeWidgetItem*> all;
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) all << ListView1->topLevelItem(i);
        RemoveEntries(all);
    });
    ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    ListView1->MouseDown = [this](Qt::MouseButton) { Guarded([this] { ListView1MouseDown(); }); };
    // Fires for any change of the selection; OnSelectionChanged sorts out whether the entry that
    // counts is a new one.
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(ListView1, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { OnItemChanged(item, column); });
}

// A file is left out when its name is already listed, even if it lies in another folder. The test
// runs against the growing list, so the same name given twice in paths is added once.
void TForm1::AddFiles(const QStringList& paths) {
    QTreeWidgetItem* first = nullptr;
    for (const QString& given : paths) {
        const QFileInfo info(given);
        const std::string name = S(info.fileName());
        const std::string path = S(QDir::toNativeSeparators(info.absoluteFilePath()));
        // A file only the preparation reads is added all the same, and marked
        // (see ShowEntryFigures): the user asked for it by name.
        if (!IsAcceptedSourceFile(name, true) || PlaylistContains(Playlist, name)) continue;
        AddToPlaylist(name, path);
        // AddToPlaylist makes the new row current, which is how the first one is found here.
        if (!first) first = ListView1->currentItem();
    }
    // The first file given is the one shown.
    if (first) ListView1->setCurrentItem(first);
}

// The order matters: entry, figures, row, selection, check mark. The selection runs
// ListView1SelectItem, which plans the output names and may let the window change the list in the
// meantime.
void TForm1::AddToPlaylist(const std::string& name, const std::string& path) {
    TPlaylistEntry& entry = AppendPlaylistEntry(Playlist, name, path);
    entry.Checked = false; // checked once it has been selected
    // The Id is copied because the reference points into Playlist.Entries and may no longer hold
    // once the list changes.
    const std::uint64_t id = entry.Id;

    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled |
                   Qt::ItemNeverHasChildren);
    item->setCheckState(0, Qt::Unchecked);
    item->setText(1, Q(name));
    item->setToolTip(1, Q(name));
    item->setText(2, Q(path));
    item->setToolTip(2, Q(path));
    item->setData(0, kEntryIdRole, QVariant::fromValue<qulonglong>(id));
    // Has to be stored before ShowEntryFigures, which does nothing for an Id without figures.
    EntryFigures[id] = ReadEntryFigures(path); // the header only: cheap for any length
    ShowEntryFigures(item);
    {
        // Holds back the list's signals during the insertion, so the reaction starts with
        // setCurrentItem below, when the row is in place.
        const QSignalBlocker block(ListView1);
        ListView1->addTopLevelItem(item);
    }
    ListView1->setCurrentItem(item);
    // The row is looked up again by Id, as the selection's reaction may have removed it. Ticking
    // it runs OnItemChanged, which sets the entry's Checked and refreshes the total.
    if (QTreeWidgetItem* added = ItemOfEntry(id)) added->setCheckState(0, Qt::Checked);
}

QTreeWidgetItem* TForm1::ItemOfEntry(std::uint64_t id) const {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ItemId(ListView1->topLevelItem(i)) == id) return ListView1->topLevelItem(i);
    return nullptr;
}

// The pointer leads into Playlist.Entries and holds until the list changes, so callers that start
// a longer reaction copy the entry first. Null when the row has no entry.
const TPlaylistEntry* TForm1::EntryOfItem(QTreeWidgetItem* item) const {
    const int at = FindPlaylistEntry(Playlist, ItemId(item));
    return at < 0 ? nullptr : &Playlist.Entries[static_cast<std::size_t>(at)];
}

QTreeWidgetItem* TForm1::SelectedItem() const {
    // Of several selected rows, the one with the focus speaks for them.
    QTreeWidgetItem* current = ListView1->currentItem();
    if (current && current->isSelected()) return current;
    // The focused row can be unselected, for instance after a Ctrl+click on it; then the first of
    // the selected rows is taken.
    const auto items = ListView1->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

QTreeWidgetItem* TForm1::TopVisibleItem() const {
    if (ListView1->topLevelItemCount() == 0) return nullptr;
    // The point lies just inside the view's top left corner, so this finds the row scrolled to the
    // top.
    if (QTreeWidgetItem* top = ListView1->itemAt(QPoint(1, 1))) return top;
    return ListView1->topLevelItem(0);
}

QTreeWidgetItem* TForm1::CurrentEntryItem() const {
    if (QTreeWidgetItem* selected = SelectedItem()) return selected;
    return TopVisibleItem();
}

// Plans the names anew with DeriveOutputNames, while ListView1SelectItem goes through
// SelectPlaylistEntry. Both pass the window as the host, which may be called back during the work.
void TForm1::DeriveNamesFor(QTreeWidgetItem* item) {
    const TPlaylistEntry* entry = EntryOfItem(item);
    if (!entry) return;
    const TPlaylistEntry copy = *entry; // the reaction may let the window change the list
    // Tells those callbacks which entry is being planned. The former value returns on leaving,
    // also by an exception.
    const QScopedValueRollback selecting(SelectingId, copy.Id);
    ShowPlannedNames(Names, DeriveOutputNames(EntrySettings(copy.Id), copy, *this), Settings.FollowSourceFolder);
    PushSettingsToControls();
}

void TForm1::OnSelectionChanged() {
    // While rows are deleted or moved, the list and Playlist.Entries disagree for a moment, so
    // selection signals are ignored.
    if (RemovingRow) return;
    QTreeWidgetItem* now = SelectedItem();
    const std::uint64_t id = ItemId(now);
    // Extending the selection with the same row still speaking for it changes nothing here, so the
    // names are not planned again.
    if (id == SelectedId) return;
    // Set before the reaction, so that a further signal for the same row during it stops at the
    // test above.
    SelectedId = id;
    // Only a newly selected row reacts; losing the selection does nothing.
    if (now) Guarded([&] { ListView1SelectItem(now, true); });
    // Also runs when the selection was lost, so the listening panel follows that too.
    ListeningControl->Refresh();
}

void TForm1::OnItemChanged(QTreeWidgetItem* item, int column) {
    // Texts and tooltips written to the other columns raise this signal as well; only the check
    // box matters to the entry.
    if (column != 0) return;
    const int at = FindPlaylistEntry(Playlist, ItemId(item));
    // Carries the box over into the entry, whose Checked is what ShowRomTotal and BeginTally read.
    if (at >= 0) Playlist.Entries[static_cast<std::size_t>(at)].Checked = item->checkState(0) == Qt::Checked;
    ShowRomTotal();
}

void TForm1::ListView1SelectItem(QTreeWidgetItem* item, bool selected) {
    if (!selected) return;
    const TPlaylistEntry* entry = EntryOfItem(item);
    if (!entry) return;
    // A copy, since the host calls made during the planning may change the list under the pointer.
    const TPlaylistEntry copy = *entry;
    const QScopedValueRollback selecting(SelectingId, copy.Id);
    ShowPlannedNames(Names, SelectPlaylistEntry(EntrySettings(copy.Id), copy, *this), Settings.FollowSourceFolder);
    PushSettingsToControls();
}

bool TForm1::ListView1KeyDown(int key) {
    if (key == Qt::Key_Delete) {
        RemoveEntries(ListView1->selectedItems());
        return true;
    }
    if (key == Qt::Key_Space) {
        // As list views do: the focused row's box flips, and the other
        // selected rows follow it.
        QTreeWidgetItem* focused = ListView1->currentItem();
        // The space bar counts as taken even when no row has the focus.
        if (!focused) return true;
        // The new state comes from the focused row alone: if it is checked and two other selected
        // rows are not, all three end up unchecked.
        const bool checked = focused->checkState(0) != Qt::Checked;
        // With the focus on an unselected row, that row flips alone and the selection keeps its
        // marks.
        if (!focused->isSelected()) {
            focused->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
            return true;
        }
        CheckSelected(checked);
        return true;
    }
    return false;
}

// Each box that changes goes through OnItemChanged, which updates the entry and the total.
void TForm1::CheckSelected(bool checked) {
    for (QTreeWidgetItem* item : ListView1->selectedItems()) item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Removes the rows first, then their entries and all that is kept under their Ids. The Ids are
// collected beforehand, as the items cannot be asked once deleted.
void TForm1::RemoveEntries(const QList<QTreeWidgetItem*>& items) {
    if (items.isEmpty()) return;
    std::vector<std::uint64_t> ids;
    for (QTreeWidgetItem* item : items) ids.push_back(ItemId(item));
    // Keeps OnSelectionChanged from planning names for a row that Qt selects in between.
    RemovingRow = true;
    // Deleting an item also takes it out of the list.
    for (QTreeWidgetItem* item : items) delete item;
    // The window selects no other row in their place.
    ListView1->clearSelection();
    // Reset by hand, as the signals were ignored; the next row selected then counts as new.
    SelectedId = 0;
    RemovingRow = false;
    for (const std::uint64_t id : ids) {
        // Searched afresh for each Id, because every erase shifts the entries behind it.
        const int at = FindPlaylistEntry(Playlist, id);
        if (at >= 0) Playlist.Entries.erase(Playlist.Entries.begin() + at);
        EntryFigures.erase(id);
        EntryStatuses.erase(id);
        // The status bar's description goes only if it was about this entry.
        if (id == DescribedId) {
            StatusPanel1->clear();
            StatusPanel2->clear();
            DescribedId = 0;
        }
    }
    // With no entry left, the last run's summary has nothing to refer to.
    if (Playlist.Entries.empty()) ForgetRunStatuses(true);
    // The names were a removed entry's: they go with it.
    Names.Binary.clear();
    Names.Listing.clear();
    Names.Preview.clear();
    PushSettingsToControls();
    ShowRomTotal();
    ListeningControl->Refresh();
}

void TForm1::MoveSelectedTo(QPoint at) {
    // Collected from top to bottom, so the rows keep their order among themselves, whatever order
    // they were selected in.
    QList<QTreeWidgetItem*> moving;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->isSelected()) moving << ListView1->topLevelItem(i);
    if (moving.isEmpty()) return;
    // The row dropped on, or below the last; on its lower half, after it.
    QTreeWidgetItem* target = ListView1->itemAt(at);
    while (target && target->isSelected()) target = ListView1->itemBelow(target);
    int row = target ? ListView1->indexOfTopLevelItem(target) : ListView1->topLevelItemCount();
    // Dropping A and C of A, B, C, D on the lower half of D gives row 3, raised to 4. Taking A and
    // then C lowers it to 2, where B and D are left, and the result is B, D, A, C.
    if (target && at.y() > ListView1->visualItemRect(target).center().y()) ++row;
    QTreeWidgetItem* current = ListView1->currentItem();
    // The selection changes while rows are out of the list; SelectedId stays as it is, so no names
    // are planned for a mere move.
    RemovingRow = true;
    for (QTreeWidgetItem* item : moving) {
        // A row taken from above the insertion point moves that point up by one.
        if (ListView1->indexOfTopLevelItem(item) < row) --row;
        ListView1->takeTopLevelItem(ListView1->indexOfTopLevelItem(item));
    }
    ListView1->insertTopLevelItems(row, moving);
    // Rows lose their selection when taken out, so it is set again.
    for (QTreeWidgetItem* item : moving) item->setSelected(true);
    // NoUpdate returns the focus without touching the selection just restored.
    if (current) ListView1->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    RemovingRow = false;
    // The entries take the rows' order.
    std::vector<TPlaylistEntry> ordered;
    // Looked up in the old list, which must stay whole until the new order is complete.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const int entry = FindPlaylistEntry(Playlist, ItemId(ListView1->topLevelItem(i)));
        if (entry >= 0) ordered.push_back(Playlist.Entries[static_cast<std::size_t>(entry)]);
    }
    Playlist.Entries = std::move(ordered);
}

// A press in the list sets the gauge back to zero, so the last run's percentage does not stay.
void TForm1::ListView1MouseDown() { CGauge1->SetProgress(0); }
