/*
 * Builds the two dialogs that edit a sound set's own fields and the options of its sounds, and
 * turns their controls back into values. An option left open travels as an empty optional: it
 * shows as the first item of a combo box or as a partly checked box, and the reading helpers turn
 * that state into an empty optional again. The constructors fill the controls; Head and Options
 * then work on a copy of the caller's values, so the caller's own data stays as it is until it
 * takes the result.
 */
#include "ui/SetDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "audio/PrepareOptions.h"
#include "core/Messages.h"

namespace {

const QString kAsWindow = QStringLiteral("as the window");

QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// A combo box whose first item follows the window; the others carry values.
QComboBox* ChoiceBox(QWidget* parent, const std::vector<std::pair<QString, int>>& items, std::optional<int> value) {
    auto* box = new QComboBox(parent);
    box->addItem(kAsWindow);
    for (const auto& [text, data] : items) box->addItem(text, data);
    // findData gives -1 for a value that is not among the items, which max turns into 0. Such a
    // value then looks like "as the window", so a caller that must keep it has to check, as the
    // rate box does.
    box->setCurrentIndex(value ? std::max(0, box->findData(*value)) : 0);
    return box;
}

std::optional<int> ChoiceOf(const QComboBox* box) {
    // Index 0 is the item that follows the window, and -1 is a box with nothing selected; neither
    // carries a value.
    if (box->currentIndex() <= 0) return std::nullopt;
    return box->currentData().toInt();
}

// A setting of an enum class rides in the box as its int.
template <class T> int Item(T value) { return static_cast<int>(value); }
template <class T> std::optional<int> ItemOf(std::optional<T> value) {
    return value ? std::optional<int>(Item(*value)) : std::nullopt;
}
template <class T> std::optional<T> EnumChoiceOf(const QComboBox* box) {
    const std::optional<int> choice = ChoiceOf(box);
    return choice ? std::optional<T>(static_cast<T>(*choice)) : std::nullopt;
}

QCheckBox* TriState(QWidget* parent, const QString& text, std::optional<bool> value) {
    auto* box = new QCheckBox(text, parent);
    box->setTristate(true);
    // No value shows as partly checked, true as checked, false as unchecked; StateOf reads the
    // same three states back.
    box->setCheckState(!value ? Qt::PartiallyChecked : *value ? Qt::Checked : Qt::Unchecked);
    box->setToolTip(QStringLiteral("Partly checked: %1").arg(kAsWindow));
    return box;
}

std::optional<bool> StateOf(const QCheckBox* box) {
    if (box->checkState() == Qt::PartiallyChecked) return std::nullopt;
    return box->checkState() == Qt::Checked;
}

} // namespace

TSetPropertiesDialog::TSetPropertiesDialog(const TSoundSet& head, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SetPropertiesDialog"));
    setWindowTitle(QStringLiteral("Set Properties"));
    auto* form = new QFormLayout;
    OutputDir = new QLineEdit(QString::fromStdString(head.OutputDir), this);
    Bank = new QLineEdit(QString::fromStdString(head.Bank), this);
    Bank->setPlaceholderText(QStringLiteral("no bank"));
    Align = new QLineEdit(QString::number(head.Align), this);
    Budget = new QLineEdit(head.Budget ? QString::number(*head.Budget) : QString(), this);
    Budget->setPlaceholderText(QStringLiteral("no budget"));
    form->addRow(QStringLiteral("Output folder:"), OutputDir);
    form->addRow(QStringLiteral("Bank file:"), Bank);
    form->addRow(QStringLiteral("Align (bytes):"), Align);
    form->addRow(QStringLiteral("Budget (bytes):"), Budget);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
}

// Checks the texts in the order folder, alignment, budget and stops at the first that fails, with
// its message in problem. problem is written on failure only and must not be null then. Fields of
// the set that have no control here pass through from before.
std::optional<TSoundSet> TSetPropertiesDialog::Head(const TSoundSet& before, QString* problem) const {
    TSoundSet head = before;
    head.OutputDir = OutputDir->text().trimmed().toStdString();
    head.Bank = Bank->text().trimmed().toStdString();
    bool ok = false;
    const qulonglong align = Align->text().trimmed().toULongLong(&ok);
    if (head.OutputDir.empty()) {
        *problem = QString::fromUtf8(kSetDialogNoOutputDirText);
        return std::nullopt;
    }
    // ok is false for an empty text or one that is not a whole number in range. Zero parses but is
    // refused as well, since nothing can be aligned to multiples of 0.
    if (!ok || align == 0) {
        *problem = QString::fromUtf8(kSetDialogAlignText);
        return std::nullopt;
    }
    head.Align = align;
    head.Budget.reset();
    // A blank text means no budget, while "0" is a number and is kept as a budget of 0 bytes.
    if (!Budget->text().trimmed().isEmpty()) {
        const qulonglong budget = Budget->text().trimmed().toULongLong(&ok);
        if (!ok) {
            *problem = QString::fromUtf8(kSetDialogBudgetText);
            return std::nullopt;
        }
        head.Budget = budget;
    }
    return head;
}

TSoundSettingsDialog::TSoundSettingsDialog(const TSoundOptions& own, const QString* name, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SoundSettingsDialog"));
    setWindowTitle(QStringLiteral("Sound Settings"));
    auto* form = new QFormLayout;
    // Without a name the row is left out and NameEdit stays null, which Name answers with an empty
    // string.
    if (name) {
        NameEdit = new QLineEdit(*name, this);
        NameEdit->setPlaceholderText(QStringLiteral("made from the binary's name"));
        // The placeholder whole, not cut.
        NameEdit->setMinimumWidth(NameEdit->fontMetrics().horizontalAdvance(NameEdit->placeholderText()) + 24);
        form->addRow(QStringLiteral("Name in the bank:"), NameEdit);
    }
    Format = ChoiceBox(this,
                       {{QStringLiteral("PCM File"), Item(TOutputFormat::Pcm)},
                        {QStringLiteral("ADPCM Files"), Item(TOutputFormat::Adpcm)}},
                       ItemOf(own.Format));
    Resolution = ChoiceBox(this,
                           {{QStringLiteral("8"), Item(TResolution::Bits8)}, {QStringLiteral("9"), Item(TResolution::Bits9)}},
                           ItemOf(own.Resolution));
    Mode = ChoiceBox(this,
                     {{QStringLiteral("Fast Mode"), Item(TCodingMode::Fast)},
                      {QStringLiteral("Normal Mode"), Item(TCodingMode::Normal)},
                      {QStringLiteral("Best Mode"), Item(TCodingMode::Best)}},
                     ItemOf(own.Mode));
    std::vector<std::pair<QString, int>> rates;
    for (const int hz : {4000, 5512, 8000, 11025, 16000, 22050, 32000, 44100})
        rates.emplace_back(QStringLiteral("%1 Hz").arg(hz), hz);
    Rate = ChoiceBox(this, rates, own.Rate ? std::optional<int>(static_cast<int>(*own.Rate)) : std::nullopt);
    // Index 0 although a rate is set means the list lacks it. A rate of 12000 Hz, for example, is
    // added after the eight listed ones, at index 9, and selected there.
    if (own.Rate && Rate->currentIndex() == 0) { // a rate of the file's own, kept as it is
        Rate->addItem(QStringLiteral("%1 Hz").arg(*own.Rate), static_cast<int>(*own.Rate));
        Rate->setCurrentIndex(Rate->count() - 1);
    }
    form->addRow(QStringLiteral("Format:"), Format);
    form->addRow(QStringLiteral("Resolution:"), Resolution);
    form->addRow(QStringLiteral("Mode:"), Mode);
    form->addRow(QStringLiteral("Rate:"), Rate);
    // The box asks the opposite of the option: NoListing true shows unchecked, false shows
    // checked. Options negates it back.
    Listing = TriState(this, QStringLiteral("Assembly listing"), own.NoListing ? std::optional<bool>(!*own.NoListing)
                                                                               : std::nullopt);
    Preview = TriState(this, QStringLiteral("Preview"), own.Preview);
    CArray = TriState(this, QStringLiteral("C header"), own.CArray);
    Mono = TriState(this, QStringLiteral("Mono"), own.Mono);
    for (QCheckBox* box : {Listing, Preview, CArray, Mono}) form->addRow(QString(), box);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
}

// Fields without a control keep what before holds, so one dialog can be applied to several sounds
// in turn without mixing up the rest of their options.
TSoundOptions TSoundSettingsDialog::Options(TSoundOptions before) const {
    before.Format = EnumChoiceOf<TOutputFormat>(Format);
    before.Resolution = EnumChoiceOf<TResolution>(Resolution);
    before.Mode = EnumChoiceOf<TCodingMode>(Mode);
    const std::optional<int> rate = ChoiceOf(Rate);
    before.Rate = rate ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*rate)) : std::nullopt;
    const std::optional<bool> listing = StateOf(Listing);
    before.NoListing = listing ? std::optional<bool>(!*listing) : std::nullopt;
    before.Preview = StateOf(Preview);
    before.CArray = StateOf(CArray);
    before.Mono = StateOf(Mono);
    return before;
}

QString TSoundSettingsDialog::Name() const { return NameEdit ? NameEdit->text().trimmed() : QString(); }
