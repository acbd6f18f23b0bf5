#pragma once
#include <QDialog>

#include "core/sets/SoundSet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// The set's own fields: where the outputs go, the bank, its alignment and budget.
class TSetPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    TSetPropertiesDialog(const TSoundSet& head, QWidget* parent);
    // The head with the dialog's values; nothing when one is not valid.
    std::optional<TSoundSet> Head(const TSoundSet& before, QString* problem) const;

    QLineEdit* OutputDir;
    QLineEdit* Bank;
    QLineEdit* Align;
    QLineEdit* Budget; // empty: no budget
};

// One or more sounds' own options: each control either follows the window
// ("as the window") or sets a value of its own.
class TSoundSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // name is shown (and editable) only for a single sound.
    TSoundSettingsDialog(const TSoundOptions& own, const QString* name, QWidget* parent);
    TSoundOptions Options(TSoundOptions before) const;
    QString Name() const;

    QLineEdit* NameEdit = nullptr;
    QComboBox* Format;
    QComboBox* Resolution;
    QComboBox* Mode;
    QComboBox* Rate; // "as the window" or a rate in Hz
    QCheckBox* Listing; // partly checked: as the window
    QCheckBox* Preview;
    QCheckBox* CArray;
    QCheckBox* Mono;
};
