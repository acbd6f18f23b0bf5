#pragma once
#include <QGroupBox>

#include "audio/PrepareOptions.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

// The "Preparation" group of the "Conversion" page: what is done to a source
// before it is coded. Off (unchecked) by default; then sources are read as
// they are.
class TPreparationGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TPreparationGroup(QWidget* parent = nullptr);

    TPrepareOptions Options() const;
    void SetOptions(const TPrepareOptions& options);

    QComboBox* Rate;
    QCheckBox* Mono;
    QCheckBox* Normalize;
    QDoubleSpinBox* NormalizeLevel;
    QCheckBox* Gain;
    QDoubleSpinBox* GainLevel;
    QCheckBox* RemoveDc;
    QCheckBox* Trim;
    QDoubleSpinBox* TrimLevel;
    QCheckBox* Dither;

signals:
    void Changed();

private:
    void UpdateEnabled();
};
