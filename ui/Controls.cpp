/*
 * Passes widget events on to outside handlers, through signals or through std::function members
 * that the owner fills in. The order of the base class call and the report decides what a handler
 * sees: the list box and the tab bar let Qt act first, while TPlaylistView reports keys and
 * presses before Qt handles them. Each playlist callback is tested before use, and a missing drag
 * callback counts as a refusal.
 */
#include "ui/Controls.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

void TPressListBox::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    emit MousePressed(event->button());
}

void TPageTabBar::mousePressEvent(QMouseEvent* event) {
    QTabBar::mousePressEvent(event);
    emit MousePressed(event->button());
}

// Qt requires a custom bar to be installed before the first page is added, hence here; the tab
// widget then owns it.
TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent), Bar(new TPageTabBar) { setTabBar(Bar); }

TFileListBox::TFileListBox(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setAcceptDrops(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // All rows share one height, so the view need not measure each file of a long folder.
    setUniformItemSizes(true);
}

TPlaylistView::TPlaylistView(QWidget* parent) : QTreeWidget(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
}

bool TPlaylistView::Accepts(QObject* source) const {
    // A drag from this view is a reordering. Any other source goes to DragOver, including the null
    // that Qt reports for a drag from another application.
    if (source == this) return CanMove && CanMove();
    return DragOver && DragOver(source);
}

void TPlaylistView::dragEnterEvent(QDragEnterEvent* event) {
    if (Accepts(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPlaylistView::dragMoveEvent(QDragMoveEvent* event) {
    if (Accepts(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPlaylistView::dropEvent(QDropEvent* event) {
    if (event->source() == this) {
        // A reordering: the window moves its entries and rows itself.
        if (MoveTo && Accepts(this)) MoveTo(event->position().toPoint());
        // Were the drag to end as a move, Qt's item view would delete the dragged rows at its
        // source.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    if (DragDrop) DragDrop(event->source());
    // The file list keeps its files: a drop copies names only.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TPlaylistView::keyPressEvent(QKeyEvent* event) {
    if (KeyDown && KeyDown(event)) return;
    QTreeWidget::keyPressEvent(event);
}

void TPlaylistView::mousePressEvent(QMouseEvent* event) {
    // Reported first, so the handler still finds the selection as it was before the press.
    if (MouseDown) MouseDown(event->button());
    QTreeWidget::mousePressEvent(event);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A release outside the label is no click, so a press can be abandoned by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
}
