// The window's side of the listening panel: where it sits, what it is fed and
// the key that plays it.
#include <QAbstractButton>
#include <QKeyEvent>
#include <QShortcut>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/OutputNaming.h"
#include "ui/Controls.h"
#include "ui/ListeningController.h"
#include "ui/ListeningPanel.h"
#include "ui/Main.h"
#include "ui/MainSupport.h"
#include "ui/PreparationGroup.h"
#include "ui/RunController.h"

void TForm1::BuildListeningPanel() {
    ListeningPanel1 = new TListeningPanel(PlaylistSplitter);
    ListeningPanel1->setObjectName(QStringLiteral("ListeningPanel1"));
    ListeningPanel1->setMinimumHeight(160);
    PlaylistSplitter->addWidget(ListeningPanel1);
    PlaylistSplitter->setStretchFactor(0, 1);
    PlaylistSplitter->setStretchFactor(1, 2);
    ListeningControl = new TListeningController(
        ListeningPanel1, [this] { return ListeningRequest(); }, this);

    // Ctrl+Space plays or stops the lane chosen last, wherever the focus is:
    // the space bar alone belongs to the focused control (a button, a box, the
    // playlist's check boxes), and to the panel when it has the focus.
    PlayKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space), this);
    PlayKey->setContext(Qt::WindowShortcut);
    connect(PlayKey, &QShortcut::activated, ListeningPanel1, &TListeningPanel::TogglePlayback);
}

TListeningRequest TForm1::ListeningRequest() const {
    TListeningRequest request;
    const TPlaylistEntry* entry = EntryOfItem(SelectedItem());
    if (!entry) return request;
    request.EntryId = entry->Id;
    request.Job = PlanEntryJob(EntrySettings(entry->Id), *entry); // as the build will write it
    return request;
}
