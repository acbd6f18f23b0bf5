/*
 * Draws the signals and turns mouse, wheel and scroll bar input into a visible window, held as the
 * frame at the left edge (First) and frames per pixel (Scale). Changes to the window are clamped
 * to the signal before they are used, and SetView also brings the scroll bar into line and asks
 * for a repaint. Painting only reads this state: the traces fetch one range per pixel column from
 * the summaries, and the position marks go on last. A press and release without a drag between
 * them emits PlayStartRequested.
 */
#include "ui/WaveformView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

const QColor kSourceColor(0, 0, 128);
const QColor kResultColor(128, 0, 128);
const QColor kDifferenceColor(160, 0, 0);
const QColor kPlayheadColor(220, 0, 0);
const QColor kPlayStartColor(0, 128, 0);
constexpr int kDragThreshold = 3;
constexpr int kLaneGap = 2;

// Seconds between labelled ticks: the smallest step of the 1-2-5 series (or of
// whole minutes) that leaves room for a label.
double RulerStep(double pixelsPerSecond) {
    // Labels need 80 pixels each. At 100 pixels per second that is 0.8 s, the decade is 0.1, and
    // the first multiple to reach 0.8 is 10, so the step is 1 s.
    const double wanted = 80.0 / pixelsPerSecond;
    static constexpr double minutes[] = {60, 120, 300, 600, 900, 1800, 3600, 7200, 18000, 36000};
    if (wanted > 30) {
        for (double m : minutes)
            if (m >= wanted) return m;
        // Beyond the table the longest step has to do, however tight the labels get.
        return minutes[std::size(minutes) - 1];
    }
    double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * decade >= wanted) return f * decade;
    // Reached only if rounding leaves ten times the decade just under the wanted step.
    return 10 * decade;
}

QString RulerLabel(double seconds, double step) {
    if (step >= 60 || seconds >= 60) {
        const auto whole = static_cast<long long>(std::llround(seconds));
        // 75 seconds reads "1:15". Steps below a second fall through to decimals, since whole
        // seconds would give several ticks the same label.
        if (step >= 1) return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
    }
    // As many decimals as the step needs: 0.5 gives 1 and 0.05 gives 2. The 1e-9 keeps a rounding
    // error in the logarithm of 0.01 from adding a third.
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    return QString::number(seconds, 'f', decimals) + QStringLiteral(" s");
}

} // namespace

TWaveformView::TWaveformView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WaveformView"));
    // Move events then arrive only while a button is held, which is all that panning needs.
    setMouseTracking(false);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumHeight(120);
    Bar = new QScrollBar(Qt::Horizontal, this);
    Bar->setObjectName(QStringLiteral("WaveformScrollBar"));
    connect(Bar, &QScrollBar::valueChanged, this, &TWaveformView::ScrollBarMoved);
    SyncScrollBar();
}

void TWaveformView::SetSignals(std::shared_ptr<const TWaveSignal> source, std::shared_ptr<const TWaveSignal> result,
                               std::shared_ptr<const TWaveDifference> difference) {
    // Taken before the members are replaced, as TotalFrames reads them.
    const qint64 before = TotalFrames();
    SourceSignal = std::move(source);
    ResultSignal = std::move(result);
    Difference = std::move(difference);
    // With another length the old marks point into a different sound, so they are hidden along
    // with the old view.
    if (TotalFrames() != before) {
        PlayheadFrame = -1;
        PlayStartFrame = -1;
        ShowAll();
    } else {
        ClampView();
        SyncScrollBar();
        update();
    }
}

void TWaveformView::ClearSignals() { SetSignals(nullptr, nullptr, nullptr); }

void TWaveformView::SetResultNote(const QString& note) {
    if (note == Note) return;
    Note = note;
    update();
}

void TWaveformView::SetPlayhead(qint64 frame) {
    if (frame == PlayheadFrame) return;
    PlayheadFrame = frame;
    // Zoomed in, the view turns a page when the playhead leaves it, unless
    // the user is dragging it.
    const double visible = Scale * width();
    if (frame >= 0 && !Pressed && (frame < First || frame >= First + visible)) {
        // Places the playhead 5% into the new page: with 10000 frames visible, frame 50000 makes
        // the view start at 49500. Near the end of the signal ClampView holds the view back.
        // SetView repaints, so nothing more is needed here.
        SetView(static_cast<double>(frame) - visible * kFollowLead, Scale);
        return;
    }
    update();
}

void TWaveformView::SetPlayStart(qint64 frame) {
    if (frame == PlayStartFrame) return;
    PlayStartFrame = frame;
    update();
}

// The longer of the two signals sets the extent; 0 when there is neither.
qint64 TWaveformView::TotalFrames() const {
    std::size_t frames = 0;
    if (SourceSignal) frames = SourceSignal->Frames();
    if (ResultSignal) frames = std::max(frames, ResultSignal->Frames());
    return static_cast<qint64>(frames);
}

void TWaveformView::SetView(double firstFrame, double framesPerPixel) {
    First = firstFrame;
    Scale = framesPerPixel;
    // Must precede SyncScrollBar, which derives the bar's range and value from the clamped
    // numbers.
    ClampView();
    SyncScrollBar();
    update();
}

void TWaveformView::ZoomAt(int x, double factor) {
    const double anchor = FrameAtX(x);
    const double scale = Scale * factor;
    // Keeps the frame under x in place: frame 1000 at x 100, zoomed to 2 frames per pixel, needs a
    // left edge of 800. The limit is applied here as well, because otherwise the view would slide
    // sideways when already at the closest zoom.
    SetView(anchor - x * std::max(scale, kMinFramesPerPixel), scale);
}

void TWaveformView::ShowAll() { SetView(0, static_cast<double>(TotalFrames()) / std::max(width(), 1)); }

// Zoomed out, the whole signal fills the width; zoomed in, 64 pixels a frame.
void TWaveformView::ClampView() {
    const double total = static_cast<double>(TotalFrames());
    // Never below the minimum, so the clamp's bounds stay in order for an empty or very short
    // signal.
    const double widest = std::max(total / std::max(width(), 1), kMinFramesPerPixel);
    Scale = std::clamp(Scale, kMinFramesPerPixel, widest);
    const double visible = Scale * width();
    // Depends on the final Scale, so it comes after it. A signal narrower than the view is pinned
    // to the left edge.
    First = std::clamp(First, 0.0, std::max(total - visible, 0.0));
}

// Scroll bar steps are pixels when zoomed out and frames when zoomed in, so
// an hour at the closest zoom still fits the bar's int range.
double TWaveformView::ScrollUnit() const { return std::max(Scale, 1.0); }

void TWaveformView::SyncScrollBar() {
    const double unit = ScrollUnit();
    const double total = static_cast<double>(TotalFrames());
    const double visible = Scale * width();
    // The setters below can emit valueChanged; the flag stops ScrollBarMoved from writing the
    // rounded bar position back into First.
    Syncing = true;
    // Rounded up so that the last frames can be reached; ScrollBarMoved clamps the overshoot away.
    Bar->setRange(0, static_cast<int>(std::ceil(std::max(total - visible, 0.0) / unit)));
    Bar->setPageStep(std::max(1, static_cast<int>(visible / unit)));
    Bar->setSingleStep(std::max(1, static_cast<int>(visible / unit / 20)));
    Bar->setValue(static_cast<int>(std::lround(First / unit)));
    Syncing = false;
}

void TWaveformView::ScrollBarMoved(int value) {
    if (Syncing) return;
    // The bar already stands at the new value, so only the view follows and no sync is made.
    First = value * ScrollUnit();
    ClampView();
    update();
}

int TWaveformView::CanvasHeight() const { return height() - Bar->sizeHint().height(); }

void TWaveformView::resizeEvent(QResizeEvent* event) {
    const int barHeight = Bar->sizeHint().height();
    Bar->setGeometry(0, height() - barHeight, width(), barHeight);
    // A view that showed everything keeps showing everything.
    const double oldWidth = std::max(event->oldSize().width(), 1);
    // Judged with the old width, since Scale still belongs to it. The first resize reports an
    // invalid old size, which the max above turns into 1.
    if (First <= 0 && Scale * oldWidth >= static_cast<double>(TotalFrames()))
        Scale = static_cast<double>(TotalFrames()) / std::max(width(), 1);
    ClampView();
    SyncScrollBar();
}

void TWaveformView::LayOutLanes(TLane& source, TLane& result, TLane& difference) const {
    const int top = kRulerHeight + kLaneGap;
    const int available = std::max(CanvasHeight() - top, 3);
    // The thin lane takes a seventh of the height within 12 to 48 pixels, and the two main lanes
    // share the rest. A canvas 240 high leaves 220: 31 for the thin lane and 92 for each main one,
    // with the odd pixel going to the difference lane.
    const int thin = std::clamp(available / 7, 12, 48);
    const int lane = std::max((available - thin - 2 * kLaneGap) / 2, 1);
    source.Area = QRect(0, top, width(), lane);
    // QRect's bottom() is the last row inside the rectangle, hence the extra 1.
    result.Area = QRect(0, source.Area.bottom() + 1 + kLaneGap, width(), lane);
    difference.Area = QRect(0, result.Area.bottom() + 1 + kLaneGap, width(),
                            std::max(CanvasHeight() - result.Area.bottom() - 1 - kLaneGap, 1));
    source.Label = SourceSignal && SourceSignal->AsRead ? tr("Source as read, before preparation") : tr("Source");
    result.Label = tr("Chip");
    difference.Label = Difference ? tr("Difference ±%1").arg(Difference->PeakMagnitude) : tr("Difference");
}

void TWaveformView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    p.fillRect(QRect(0, 0, w, CanvasHeight()), palette().color(QPalette::Window));
    PaintRuler(p, w);

    TLane lanes[3];
    LayOutLanes(lanes[0], lanes[1], lanes[2]);
    for (const TLane& lane : lanes) {
        p.fillRect(lane.Area, Qt::white);
        p.setPen(QColor(192, 192, 192));
        const int mid = lane.Area.top() + lane.Area.height() / 2;
        p.drawLine(0, mid, w - 1, mid);
    }
    if (SourceSignal)
        PaintColumns(p, lanes[0].Area, SourceSignal->Summary, SourceSignal->RawScan(), SourceSignal->FullScale,
                     kSourceColor);
    if (ResultSignal)
        PaintColumns(p, lanes[1].Area, ResultSignal->Summary, ResultSignal->RawScan(), ResultSignal->FullScale,
                     kResultColor);
    // The error is small beside the signal: its lane is scaled to its own peak.
    if (Difference && Difference->PeakMagnitude > 0)
        PaintColumns(p, lanes[2].Area, Difference->Summary, Difference->RawScan(), Difference->PeakMagnitude,
                     kDifferenceColor);

    QFont small = font();
    // The floor of 6 also covers a font set in pixels, whose point size Qt reports as -1.
    small.setPointSizeF(std::max(small.pointSizeF() - 1, 6.0));
    p.setFont(small);
    // Labels on a light box, readable over the trace.
    for (const TLane& lane : lanes) {
        QRect box = p.fontMetrics().boundingRect(lane.Label).adjusted(-3, 0, 3, 0);
        box.moveTopLeft(lane.Area.topLeft() + QPoint(2, 1));
        p.fillRect(box, QColor(255, 255, 255, 200));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(box, Qt::AlignCenter, lane.Label);
    }
    if (!ResultSignal && !Note.isEmpty()) {
        p.setFont(font());
        p.drawText(lanes[1].Area, Qt::AlignCenter, Note);
    }
    // Marks come after lanes and labels so that nothing hides them, the playhead over the start
    // mark.
    PaintMark(p, PlayStartFrame, kPlayStartColor);
    PaintMark(p, PlayheadFrame, kPlayheadColor);
}

void TWaveformView::PaintRuler(QPainter& p, int width) const {
    const QRect ruler(0, 0, width, kRulerHeight);
    p.fillRect(ruler, palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, kRulerHeight - 1, width - 1, kRulerHeight - 1);
    // Without a sample rate frames cannot be turned into seconds, so the strip stays blank.
    if (!SourceSignal || SourceSignal->SampleRate <= 0) return;
    const double rate = SourceSignal->SampleRate;
    const double step = RulerStep(rate / Scale);
    const double firstSecond = First / rate;
    const double lastSecond = FrameAtX(width) / rate;
    QFont small = font();
    small.setPointSizeF(std::max(small.pointSizeF() - 1, 6.0));
    p.setFont(small);
    p.setPen(palette().color(QPalette::WindowText));
    // k counts steps, with a minor tick at each half. It starts at the whole step at or before the
    // left edge, so a label whose tick has scrolled off can still show its tail. Halves are exact
    // in binary, which makes the fmod test below reliable.
    for (double k = std::floor(firstSecond / step); k * step <= lastSecond; k += 0.5) {
        const double seconds = k * step;
        const int x = static_cast<int>(std::lround((seconds * rate - First) / Scale));
        const bool major = std::fmod(k, 1.0) == 0.0;
        p.drawLine(x, kRulerHeight - (major ? 7 : 4), x, kRulerHeight - 2);
        if (major)
            p.drawText(x + 3, 0, 200, kRulerHeight - 3, Qt::AlignLeft | Qt::AlignVCenter, RulerLabel(seconds, step));
    }
}

// One vertical line per column from its min to its max, reaching over to the
// neighbour's range so that a zoomed-in trace stays connected.
void TWaveformView::PaintColumns(QPainter& p, const QRect& area, const TWaveSummary& summary, const TRawScan& raw,
                                 double fullScale, const QColor& color) const {
    const int columns = area.width();
    const std::vector<TMinMax> ranges = MinMaxForColumns(summary, raw, First, Scale, columns);
    const double half = (area.height() - 1) / 2.0;
    const double mid = area.top() + half;
    // Maps fullScale to half the lane's height, so half of full scale lies a quarter of the lane
    // above the middle. Values beyond full scale are held at the lane's edge.
    auto yOf = [&](std::int32_t v) {
        const double y = mid - v / fullScale * half;
        return static_cast<int>(std::lround(std::clamp(y, double(area.top()), double(area.bottom()))));
    };
    std::vector<QLine> lines;
    lines.reserve(ranges.size());
    const TMinMax* previous = nullptr;
    for (int c = 0; c < columns; ++c) {
        const TMinMax& r = ranges[static_cast<std::size_t>(c)];
        if (r.Empty()) {
            // A gap breaks the trace; the next column must not connect across it.
            previous = nullptr;
            continue;
        }
        TMinMax drawn = r;
        if (previous) {
            // Ranges that overlap are unchanged. After 10 to 20, a column of 30 to 40 is drawn
            // from 20 to 40 and so touches its neighbour.
            drawn.Min = std::min(drawn.Min, previous->Max);
            drawn.Max = std::max(drawn.Max, previous->Min);
        }
        lines.emplace_back(c, yOf(drawn.Max), c, yOf(drawn.Min));
        // Points to the measured range, not the extended one, or the extensions would carry on
        // from column to column.
        previous = &r;
    }
    p.setPen(QPen(color, 1));
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void TWaveformView::PaintMark(QPainter& p, qint64 frame, const QColor& color) const {
    if (frame < 0) return;
    const double x = (static_cast<double>(frame) - First) / Scale;
    // Tested as a double, before a far-off mark is converted to int.
    if (x < -1 || x > width() + 1) return;
    p.setPen(QPen(color, 1));
    const int xi = static_cast<int>(std::lround(x));
    p.drawLine(xi, 0, xi, CanvasHeight() - 1);
}

void TWaveformView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Ignored events pass on to the parent widget, which may scroll with them.
    if (delta == 0 || TotalFrames() == 0) {
        event->ignore();
        return;
    }
    // A usual wheel notch is 120 units: one notch up multiplies Scale by 0.8 and one down by 1.25.
    // Finer devices send less and zoom in proportion.
    ZoomAt(static_cast<int>(event->position().x()), std::pow(1.25, -delta / 120.0));
    event->accept();
}

void TWaveformView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    Pressed = true;
    Dragging = false;
    PressPos = event->position().toPoint();
    // The view at the moment of the press is the fixed reference for the whole drag.
    PressFirst = First;
}

void TWaveformView::mouseMoveEvent(QMouseEvent* event) {
    if (!Pressed) return;
    const int dx = event->position().toPoint().x() - PressPos.x();
    // Movement under 3 pixels still counts as a click. Once a drag has begun, coming back near the
    // start does not undo it.
    if (!Dragging && std::abs(dx) < kDragThreshold) return;
    Dragging = true;
    // Worked out from the press rather than the last move, so clamping at an end does not add up
    // and the sound stays under the pointer when it returns.
    SetView(PressFirst - dx * Scale, Scale);
}

void TWaveformView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !Pressed) return;
    Pressed = false;
    // The end of a drag is no click. An empty signal has no frame to ask for, and the clamp below
    // would get an upper bound of -1.
    if (Dragging || TotalFrames() == 0) return;
    const double frame = std::floor(FrameAtX(event->position().x()));
    // A click right of a short signal's end asks for its last frame.
    emit PlayStartRequested(static_cast<qint64>(std::clamp(frame, 0.0, double(TotalFrames() - 1))));
}
