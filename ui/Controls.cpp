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

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent), Bar(new TPageTabBar) { setTabBar(Bar); }

TFileListBox::TFileListBox(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setAcceptDrops(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
}

TPlaylistView::TPlaylistView(QWidget* parent) : QTreeWidget(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
}

void TPlaylistView::dragEnterEvent(QDragEnterEvent* event) {
    if (DragOver && DragOver(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPlaylistView::dragMoveEvent(QDragMoveEvent* event) {
    if (DragOver && DragOver(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPlaylistView::dropEvent(QDropEvent* event) {
    if (DragDrop) DragDrop(event->source());
    // The file list keeps its files: a drop copies names only.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TPlaylistView::keyPressEvent(QKeyEvent* event) {
    if (KeyDown) KeyDown(event);
    QTreeWidget::keyPressEvent(event);
}

void TPlaylistView::mousePressEvent(QMouseEvent* event) {
    if (MouseDown) MouseDown(event->button());
    QTreeWidget::mousePressEvent(event);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
}
