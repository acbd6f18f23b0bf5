#pragma once
#include <QAbstractFileIconProvider>
#include <QIcon>

// Small icons of our own for the explorer, so that files and folders show an
// icon even where the desktop has no icon theme: a folder, and a page with a
// wave on it.
class TFileIcons : public QAbstractFileIconProvider {
public:
    TFileIcons();
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;

private:
    QIcon Folder;
    QIcon SoundFile;
};
