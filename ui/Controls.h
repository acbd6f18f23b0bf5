#pragma once
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>

// Small control classes that report the events the window's handlers are
// bound to, in the order the handlers expect them.

// A list box that reports a mouse press after the press has moved its selection.
class TPressListBox : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
signals:
    void MousePressed(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A tab bar that reports a mouse press after the press has switched the page.
class TPageTabBar : public QTabBar {
    Q_OBJECT
public:
    using QTabBar::QTabBar;
signals:
    void MousePressed(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A page control whose tab strip reports mouse presses.
class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);
    TPageTabBar* PageTabBar() const { return Bar; }

private:
    TPageTabBar* Bar;
};

// The file list of the explorer: a drag source, never a drop target.
class TFileListBox : public QListView {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent = nullptr);
};

// The playlist view. Drag decisions, drops, key presses and mouse presses go
// to the window's handlers; the view never moves its own rows.
class TPlaylistView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TPlaylistView(QWidget* parent = nullptr);
    std::function<bool(QObject* source)> DragOver;
    std::function<void(QObject* source)> DragDrop;
    // True when the key was taken: the list's own handling is skipped.
    std::function<bool(QKeyEvent* event)> KeyDown;
    // Rows of the list itself dragged to a point; CanMove says whether they may be.
    std::function<bool()> CanMove;
    std::function<void(QPoint at)> MoveTo;
    std::function<void(Qt::MouseButton button)> MouseDown;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool Accepts(QObject* source) const;
};

// A label that reports clicks (the About dialog's logo and address).
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
