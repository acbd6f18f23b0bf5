/*
 * Moves the conversion settings between the settings object and a QSettings store, one function
 * for each direction. Both run the option table's items first, under keys used as they stand, then
 * the destination pair inside the "Conversion" group. The two must agree on keys and groups, or a
 * written value is not found at the next read.
 */
#include "ui/SettingsStore.h"

#include <QSettings>

#include "core/ConversionOptions.h"

// The options' values come from the option table, kept under each row's
// store key; the destination is the window's own.
void ReadStoredSettings(QSettings& store, TConversionSettings& settings) {
    RestoreStoredItems(settings, [&store](const std::string& key, TStoredKind kind) -> TStoredValue {
        const QVariant value = store.value(QString::fromStdString(key));
        // A key never written gives an empty value, not a false, 0 or empty text that would pass
        // for a stored choice.
        if (!value.isValid()) return {};
        bool ok = false;
        switch (kind) {
        case TStoredKind::Flag:
            return value.toBool();
        case TStoredKind::Whole: {
            const qlonglong whole = value.toLongLong(&ok);
            // A failed conversion returns 0, so ok must be tested: stored text "abc" gives an
            // empty value, while "0" gives a real 0.
            return ok ? TStoredValue(std::int64_t{whole}) : TStoredValue();
        }
        case TStoredKind::Number: {
            const double number = value.toDouble(&ok);
            return ok ? TStoredValue(number) : TStoredValue();
        }
        case TStoredKind::Text:
            return value.toString().toStdString();
        }
        return {};
    });
    store.beginGroup(QStringLiteral("Conversion"));
    // The current value is the default, so a missing key leaves the field as the caller set it.
    settings.DestinationFolder =
        store.value(QStringLiteral("Destination"), QString::fromStdString(settings.DestinationFolder))
            .toString()
            .toStdString();
    settings.FollowSourceFolder =
        store.value(QStringLiteral("FollowSourceFolder"), settings.FollowSourceFolder).toBool();
    store.endGroup();
}

void WriteStoredSettings(QSettings& store, const TConversionSettings& settings) {
    for (const TStoredItem& item : StoredItemsOf(settings)) {
        // An item holding none of the four types has its key removed, so an older value cannot
        // come back at the next read.
        const QString key = QString::fromStdString(item.Key);
        if (const auto* flag = std::get_if<bool>(&item.Value)) store.setValue(key, *flag);
        else if (const auto* whole = std::get_if<std::int64_t>(&item.Value))
            store.setValue(key, static_cast<int>(*whole)); // as the store kept them: list indexes, rates

        else if (const auto* number = std::get_if<double>(&item.Value)) store.setValue(key, *number);
        else if (const auto* text = std::get_if<std::string>(&item.Value)) store.setValue(key, QString::fromStdString(*text));
        else store.remove(key);
    }
    store.beginGroup(QStringLiteral("Conversion"));
    store.setValue(QStringLiteral("Destination"), QString::fromStdString(settings.DestinationFolder));
    store.setValue(QStringLiteral("FollowSourceFolder"), settings.FollowSourceFolder);
    store.endGroup();
}
