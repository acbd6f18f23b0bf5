#pragma once
#include <QWidget>

// A pie-shaped progress gauge, 0..100, with the percentage written in its
// middle. A run only lets the event loop work once per file, so a change of
// the percentage repaints the gauge at once instead of scheduling an update.
class TCGauge : public QWidget {
    Q_OBJECT
public:
    explicit TCGauge(QWidget* parent = nullptr);
    int Progress() const { return Value; }
    void SetProgress(int percent);
    QColor ForeColor() const { return Fore; }
    QSize sizeHint() const override { return QSize(73, 64); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int Value = 0;
    QColor Fore{128, 0, 128};
};
