#pragma once
// Small helpers shared by the main window's source files.
#include <QString>
#include <QTreeWidgetItem>
#include <cstdint>
#include <string>

inline constexpr int kEntryIdRole = Qt::UserRole + 1;

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }

inline std::uint64_t ItemId(const QTreeWidgetItem* item) {
    return item ? item->data(0, kEntryIdRole).toULongLong() : 0;
}
