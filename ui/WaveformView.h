#pragma once
#include <QScrollBar>
#include <QWidget>
#include <memory>

#include "ui/WaveSignal.h"

// The source and what the chip plays as two lanes, their difference as a thin
// third lane, a ruler in seconds on top and a scroll bar below. The wheel
// zooms around the pointer, dragging pans, a click asks to start playing there.
class TWaveformView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRulerHeight = 18;
    static constexpr double kMinFramesPerPixel = 1.0 / 64; // 64 pixels per frame at most
    static constexpr double kFollowLead = 0.05;            // share of the view before a followed playhead

    explicit TWaveformView(QWidget* parent = nullptr);

    // Keeps the view where it was when the source keeps its length (a new
    // result for the same entry); otherwise shows the whole signal.
    void SetSignals(std::shared_ptr<const TWaveSignal> source, std::shared_ptr<const TWaveSignal> result,
                    std::shared_ptr<const TWaveDifference> difference);
    void ClearSignals();
    // Shown in the result lane while it has no signal ("Computing… 40%").
    void SetResultNote(const QString& note);
    QString ResultNote() const { return Note; }

    // Frame positions; -1 hides the mark. The view follows the playhead.
    void SetPlayhead(qint64 frame);
    void SetPlayStart(qint64 frame);
    qint64 Playhead() const { return PlayheadFrame; }
    qint64 PlayStart() const { return PlayStartFrame; }

    std::shared_ptr<const TWaveSignal> Source() const { return SourceSignal; }
    std::shared_ptr<const TWaveSignal> Result() const { return ResultSignal; }

    // The visible window: frame at the left edge and frames per pixel.
    double FirstFrame() const { return First; }
    double FramesPerPixel() const { return Scale; }
    void SetView(double firstFrame, double framesPerPixel);
    void ZoomAt(int x, double factor); // factor < 1 zooms in
    void ShowAll();
    double FrameAtX(double x) const { return First + x * Scale; }
    qint64 TotalFrames() const;
    QScrollBar* ScrollBar() const { return Bar; }
    QSize sizeHint() const override { return QSize(640, 240); }

signals:
    void PlayStartRequested(qint64 frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TLane {
        QRect Area;
        QString Label;
    };
    int CanvasHeight() const;
    void LayOutLanes(TLane& source, TLane& result, TLane& difference) const;
    void PaintRuler(QPainter& p, int width) const;
    void PaintColumns(QPainter& p, const QRect& area, const TWaveSummary& summary, const TRawScan& raw,
                      double fullScale, const QColor& color) const;
    void PaintMark(QPainter& p, qint64 frame, const QColor& color) const;
    void ClampView();
    void SyncScrollBar();
    void ScrollBarMoved(int value);
    double ScrollUnit() const;

    std::shared_ptr<const TWaveSignal> SourceSignal;
    std::shared_ptr<const TWaveSignal> ResultSignal;
    std::shared_ptr<const TWaveDifference> Difference;
    QString Note;
    QScrollBar* Bar = nullptr;
    double First = 0;
    double Scale = 1;
    qint64 PlayheadFrame = -1;
    qint64 PlayStartFrame = -1;
    bool Pressed = false;
    bool Dragging = false;
    bool Syncing = false;
    QPoint PressPos;
    double PressFirst = 0;
};
