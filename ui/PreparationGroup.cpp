/*
 * Builds a checkable group box for the preparation of sources and translates between its widgets
 * and TPrepareOptions. The widgets themselves hold the state: SetOptions() writes them and
 * Options() reads them back. Edits reach the owner through the Changed signal, which carries no
 * values, so the owner calls Options() to get them. SetOptions() goes through the same widgets and
 * so can raise Changed several times, with part of the widgets still showing old values.
 */
#include "ui/PreparationGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

namespace {

// Stands for a rate of 0 in TPrepareOptions. As it is not a number, Options() turns it into 0, and
// SetOptions() shows it for 0.
const char* const kKeepRate = "keep";

// The range has to be set before the value: a new spin box starts at 0 and would clamp a negative
// level to that. The unit is passed with its leading space, as the suffix is put straight after
// the number.
QDoubleSpinBox* LevelBox(QWidget* parent, const char* name, double low, double high, double value, const char* unit) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setValue(value);
    box->setSuffix(QLatin1String(unit));
    box->setFixedWidth(86);
    return box;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& text) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

TPreparationGroup::TPreparationGroup(QWidget* parent) : QGroupBox(QStringLiteral("Preparation"), parent) {
    setObjectName(QStringLiteral("Preparation"));
    setCheckable(true);
    // Making the box checkable also ticks it, so it is unticked here to start with the preparation
    // off.
    setChecked(false);
    setToolTip(QStringLiteral("Prepare each source before it is coded; also takes FLAC, Ogg, Opus, MP3 and AIFF"));

    Rate = new QComboBox(this);
    Rate->setObjectName(QStringLiteral("PrepareRate"));
    Rate->setEditable(true);
    Rate->addItems({QLatin1String(kKeepRate), QStringLiteral("8000"), QStringLiteral("11025"), QStringLiteral("16000"),
                    QStringLiteral("22050"), QStringLiteral("32000")});
    // The validator limits typed text only. Picking "keep" from the list or setting it in code is
    // not held up by it.
    Rate->setValidator(
        new QIntValidator(static_cast<int>(kMinPrepareRateHz), static_cast<int>(kMaxPrepareRateHz), Rate));
    // A typed rate is used but not added to the list.
    Rate->setInsertPolicy(QComboBox::NoInsert);
    Rate->setFixedWidth(86);
    Mono = Check(this, "PrepareMono", QStringLiteral("Mono"));
    Normalize = Check(this, "PrepareNormalize", QStringLiteral("Normalize"));
    NormalizeLevel = LevelBox(this, "PrepareNormalizeLevel", -60, 0, kDefaultNormalizeDbfs, " dBFS");
    Gain = Check(this, "PrepareGain", QStringLiteral("Gain"));
    GainLevel = LevelBox(this, "PrepareGainLevel", -60, 60, 0, " dB");
    RemoveDc = Check(this, "PrepareRemoveDc", QStringLiteral("DC removal"));
    Trim = Check(this, "PrepareTrim", QStringLiteral("Trim below"));
    TrimLevel = LevelBox(this, "PrepareTrimLevel", -120, 0, kDefaultTrimDbfs, " dBFS");
    Dither = Check(this, "PrepareDither", QStringLiteral("Dither"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 6, 10, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->addWidget(new QLabel(QStringLiteral("Rate (Hz):"), this), 0, 0);
    grid->addWidget(Rate, 0, 1);
    grid->addWidget(Mono, 0, 2);
    grid->addWidget(Dither, 0, 3);
    grid->addWidget(Normalize, 1, 0);
    grid->addWidget(NormalizeLevel, 1, 1);
    grid->addWidget(RemoveDc, 1, 2, 1, 2);
    grid->addWidget(Gain, 2, 0);
    grid->addWidget(GainLevel, 2, 1);
    grid->addWidget(Trim, 3, 0);
    grid->addWidget(TrimLevel, 3, 1);
    grid->setColumnStretch(3, 1);

    // A gain and a normalisation exclude each other: one undoes the other.
    connect(Normalize, &QCheckBox::toggled, this, [this](bool on) {
        // Unticking the other box raises its signal with false, which changes nothing back, so the
        // pair cannot loop. Both may be off.
        if (on) Gain->setChecked(false);
    });
    connect(Gain, &QCheckBox::toggled, this, [this](bool on) {
        if (on) Normalize->setChecked(false);
    });
    // Connected after the two exclusions, and Qt calls slots in the order of connection. By the
    // time Changed is emitted, the opposite box is already off and no listener sees both ticked.
    // Switching from Gain to Normalize emits Changed twice, once for each box.
    for (QCheckBox* box : {Mono, Normalize, Gain, RemoveDc, Trim, Dither})
        connect(box, &QCheckBox::toggled, this, [this] {
            UpdateEnabled();
            emit Changed();
        });
    for (QDoubleSpinBox* box : {NormalizeLevel, GainLevel, TrimLevel})
        connect(box, &QDoubleSpinBox::valueChanged, this, &TPreparationGroup::Changed);
    // Fires at each keystroke, so a listener also hears of half-typed rates. Options() reports
    // those outside the range as 0.
    connect(Rate, &QComboBox::currentTextChanged, this, &TPreparationGroup::Changed);
    connect(this, &QGroupBox::toggled, this, &TPreparationGroup::Changed);
    UpdateEnabled();
}

void TPreparationGroup::UpdateEnabled() {
    NormalizeLevel->setEnabled(Normalize->isChecked());
    GainLevel->setEnabled(Gain->isChecked());
    TrimLevel->setEnabled(Trim->isChecked());
}

// The values are read even when the group is off, so the choices survive being switched off and
// on.
TPrepareOptions TPreparationGroup::Options() const {
    TPrepareOptions options;
    options.Enabled = isChecked();
    bool number = false;
    const uint rate = Rate->currentText().trimmed().toUInt(&number);
    // Text that is no number, or a rate outside the limits, counts as keeping the source's rate:
    // "keep" gives 0, "16000" gives 16000.
    options.RateHz = number && rate >= kMinPrepareRateHz && rate <= kMaxPrepareRateHz ? rate : 0;
    options.Mono = Mono->isChecked();
    // The level is passed on only when its box is ticked; otherwise the option is left unset, and
    // SetOptions() takes that as unticked.
    if (Normalize->isChecked()) options.NormalizeDbfs = NormalizeLevel->value();
    if (Gain->isChecked()) options.GainDb = GainLevel->value();
    options.RemoveDc = RemoveDc->isChecked();
    if (Trim->isChecked()) options.TrimDbfs = TrimLevel->value();
    options.Dither = Dither->isChecked();
    return options;
}

void TPreparationGroup::SetOptions(const TPrepareOptions& options) {
    setChecked(options.Enabled);
    Rate->setCurrentText(options.RateHz ? QString::number(options.RateHz) : QLatin1String(kKeepRate));
    Mono->setChecked(options.Mono);
    Normalize->setChecked(options.NormalizeDbfs.has_value());
    // An absent level leaves the spin box alone, so the last figure is still there when the user
    // ticks the box again. The box keeps one decimal: -3.14 reads back as -3.1.
    if (options.NormalizeDbfs) NormalizeLevel->setValue(*options.NormalizeDbfs);
    // Comes after Normalize, so if both levels are given the gain wins: ticking it unticks
    // Normalize through the exclusion above.
    Gain->setChecked(options.GainDb.has_value());
    if (options.GainDb) GainLevel->setValue(*options.GainDb);
    RemoveDc->setChecked(options.RemoveDc);
    Trim->setChecked(options.TrimDbfs.has_value());
    if (options.TrimDbfs) TrimLevel->setValue(*options.TrimDbfs);
    Dither->setChecked(options.Dither);
    UpdateEnabled();
}
