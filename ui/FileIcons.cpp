/*
 * Paints two 16 by 16 icons once, at construction, and answers each request with one of them.
 */
#include "ui/FileIcons.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QIcon DrawFolder() {
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels, so the area around the drawing must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(1, 3, 6, 2);
    // The body's top edge lies on the tab's bottom edge, at y = 3 + 2 = 5.
    p.drawRect(1, 5, 13, 8);
    return QIcon(pixmap);
}

QIcon DrawSoundFile() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    page.moveTo(3, 1);
    page.lineTo(10, 1);
    page.lineTo(13, 4);
    page.lineTo(13, 15);
    page.lineTo(3, 15);
    page.closeSubpath();
    p.setPen(QColor(110, 110, 110));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setPen(QPen(QColor(128, 0, 128), 1.3));
    p.drawPolyline(QPolygonF(
        {QPointF(4.5, 9), QPointF(6, 5.5), QPointF(7.5, 12), QPointF(9, 6.5), QPointF(10.5, 10), QPointF(11.5, 9)}));
    return QIcon(pixmap);
}

} // namespace

// Painting pixmaps needs a running GUI application, so construct this after it.
TFileIcons::TFileIcons() : Folder(DrawFolder()), SoundFile(DrawSoundFile()) {}

// Types other than File, drives included, get the folder.
QIcon TFileIcons::icon(IconType type) const { return type == File ? SoundFile : Folder; }

QIcon TFileIcons::icon(const QFileInfo& info) const { return info.isDir() ? Folder : SoundFile; }
