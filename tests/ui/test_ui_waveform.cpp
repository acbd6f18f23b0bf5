// The waveform summaries and the view that draws them.
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <random>

#include "ui/WaveformView.h"

namespace {

// The columns as the view defines them, each scanned sample by sample.
std::vector<TMinMax> DirectColumns(const std::vector<std::int32_t>& samples, int channels, const TWaveSummary& summary,
                                   double first, double perColumn, int columns) {
    // Samples are interleaved, so one frame is one sample of each channel. An incomplete last
    // frame is dropped by the division.
    const auto frames = static_cast<std::int64_t>(samples.size()) / channels;
    std::vector<TMinMax> out(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        std::int64_t a = ColumnEdge(summary, first, perColumn, c, columns);
        std::int64_t b = ColumnEdge(summary, first, perColumn, c + 1, columns);
        // A column covers at least one frame, even when both edges fall on the same one. At 0.25
        // frames per column from frame 0 the edges run 0, 0, 0, 0, 1, and without this the first
        // three columns would come out empty instead of repeating frame 0.
        b = std::max(b, a + 1);
        // Edges can lie outside the sound, from -1 up to one past the frame count. Cutting to 0
        // and frames keeps the index valid and leaves columns wholly outside the sound empty.
        for (std::int64_t f = std::max<std::int64_t>(a, 0); f < std::min(b, frames); ++f)
            for (int ch = 0; ch < channels; ++ch) {
                const std::int32_t v = samples[static_cast<std::size_t>(f * channels + ch)];
                // One sample enters as a range whose two ends are equal. The channels all widen
                // the same range, so a column has one range however many channels there are.
                out[static_cast<std::size_t>(c)].Add({v, v});
            }
    }
    return out;
}

bool SameColumns(const std::vector<TMinMax>& a, const std::vector<TMinMax>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Emptiness has to agree first; the ends are compared only where there is a range, because
        // an empty one has no meaningful Min and Max.
        if (a[i].Empty() != b[i].Empty()) return false;
        if (!a[i].Empty() && (a[i].Min != b[i].Min || a[i].Max != b[i].Max)) return false;
    }
    return true;
}

// Silence with a single sample of the given height, mono. The position is not checked, so it must
// be below the frame count.
std::shared_ptr<const TWaveSignal> Spike(std::size_t frames, std::size_t at, std::int32_t height) {
    std::vector<std::int32_t> samples(frames, 0);
    samples[at] = height;
    return MakeWaveSignal(std::move(samples), 1, 44100, 32768);
}

QImage Render(TWaveformView& view) {
    // In RGB32 each pixel reads back with full alpha, which is what QColor::rgb() gives too, so
    // the two can be compared directly. The widget need not be on screen to be rendered.
    QImage image(view.size(), QImage::Format_RGB32);
    view.render(&image);
    return image;
}

// Pixels of the given colour in a column between two heights.
bool ColourInColumn(const QImage& image, int x, int top, int bottom, QRgb colour) {
    // Both heights are included, and they must lie within the image.
    for (int y = top; y <= bottom; ++y)
        if (image.pixel(x, y) == colour) return true;
    return false;
}

} // namespace

// QtTest runs the private slots as separate tests. A failed QVERIFY or QCOMPARE only returns from
// the function it stands in, which is why the helpers above return a value and leave the checking
// to the slots.
class TestWaveform : public QObject {
    Q_OBJECT

private slots:
    void summariesAreExactAgainstADirectScan() {
        // The fixed seed gives the same samples and views on each run, so a failure can be
        // repeated.
        std::mt19937 random(7);
        struct {
            std::size_t frames;
            // The lengths sit beside the 32-frame block: 31 does not fill one and 33 runs one
            // frame into the second. 4097 is likewise one past a power of two, and the odd larger
            // lengths leave a partial block at the end.
            int channels;
        } shapes[] = {{1, 1}, {31, 1}, {33, 2}, {4097, 1}, {100003, 2}, {70001, 3}};
        for (const auto& shape : shapes) {
            std::vector<std::int32_t> samples(shape.frames * static_cast<std::size_t>(shape.channels));
            std::uniform_int_distribution<int> value(-32768, 32767);
            for (auto& s : samples) s = value(random);
            const auto signal = MakeWaveSignal(samples, shape.channels, 8000, 32768);
            QCOMPARE(signal->Frames(), shape.frames);
            // The zoom is drawn on a logarithmic scale, from an eighth of a frame per column to
            // twice the whole length, so fine and coarse zooms come up equally often.
            std::uniform_real_distribution<double> logScale(-3, std::log2(double(shape.frames)) + 1);
            // Starts below zero and close to the end leave some of the 97 columns partly or wholly
            // outside the sound.
            std::uniform_real_distribution<double> offset(-50, double(shape.frames));
            for (int round = 0; round < 60; ++round) {
                const double perColumn = std::exp2(logScale(random));
                // Every third round starts on a whole frame, the others usually between two
                // frames, where the rounding of the edges matters.
                const double first = round % 3 == 0 ? std::floor(offset(random)) : offset(random);
                const auto got = MinMaxForColumns(signal->Summary, signal->RawScan(), first, perColumn, 97);
                const auto want = DirectColumns(samples, shape.channels, signal->Summary, first, perColumn, 97);
                QVERIFY2(SameColumns(got, want), qPrintable(QStringLiteral("frames %1, first %2, per column %3")
                                                                .arg(shape.frames)
                                                                .arg(first)
                                                                .arg(perColumn)));
            }
        }
    }

    // The view's ends are exact; an inner edge moves by less than a sixteenth
    // of a column, never past its neighbour, and at coarse zooms lands on a
    // summary block's edge.
    void columnEdgesStayCloseToTheirPlace() {
        // The edges depend on the length of the sound, not on its samples, so the spike's place
        // and height play no part here.
        const auto signal = Spike(5'000'000, 0, 1);
        // 511 and 512 lie on either side of the zoom from which the edges must fall on block
        // borders.
        for (double perColumn : {0.25, 3.0, 511.0, 512.0, 3000.7, 99225.0, 1e6}) {
            for (double first : {-1000.5, 0.0, 12345.6, 4'000'000.0}) {
                const int columns = 200;
                std::int64_t previous = ColumnEdge(signal->Summary, first, perColumn, 0, columns);
                // The first edge is the start rounded down, held between -1 and one past the end:
                // -1000.5 gives -1, and 12345.6 gives 12345.
                QCOMPARE(previous, static_cast<std::int64_t>(std::clamp(std::floor(first), -1.0, 5'000'001.0)));
                for (int c = 1; c <= columns; ++c) {
                    const std::int64_t edge = ColumnEdge(signal->Summary, first, perColumn, c, columns);
                    // From 12345.6 at 3000.7 frames per column, the first inner edge belongs at
                    // 15346. An edge at 15328, which is 32 × 479, would pass, being 18 frames
                    // early where fewer than 187.5 are allowed.
                    const double ideal = std::clamp(std::floor(first + c * perColumn), -1.0, 5'000'001.0);
                    QVERIFY(edge >= previous);
                    // An edge may only move down. Below 16 frames per column the allowance is
                    // under one frame, so there the edge has to be exact.
                    QVERIFY(double(edge) <= ideal && ideal - double(edge) < std::max(1.0, perColumn / 16));
                    if (c == columns) QCOMPARE(double(edge), ideal);
                    // At 512 a sixteenth of a column is 32 frames, just enough to round down to a
                    // block border, which takes at most 31. At 511 it is slightly less, so nothing
                    // is asked there. The values held at -1 and 5,000,001 are no multiples of 32
                    // and are left out.
                    if (perColumn >= 512 && c < columns && edge > 0 && edge < 5'000'000)
                        QCOMPARE(edge % 32, std::int64_t{0});
                    previous = edge;
                }
            }
        }
    }

    void differenceSummaryIsExact() {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> value(-128, 127);
        // In two channels these are 10,000 and 10,005 frames. The difference covers only the
        // frames both have, so the result's last five are ignored.
        std::vector<std::int32_t> source(20000), result(20010);
        for (auto& s : source) s = value(random);
        for (auto& s : result) s = value(random);
        const auto difference =
            MakeWaveDifference(MakeWaveSignal(source, 2, 8000, 128), MakeWaveSignal(result, 2, 8000, 128));
        QVERIFY(difference);
        QCOMPARE(difference->Summary.Frames, std::size_t{10000});
        std::vector<std::int32_t> direct(source.size());
        // The sign is result minus source. With 8-bit operands it reaches from -255 to 255, beyond
        // the range of either signal.
        for (std::size_t i = 0; i < source.size(); ++i) direct[i] = result[i] - source[i];
        for (double perColumn : {0.3, 1.0, 37.5, 1000.0, 20000.0}) {
            const auto got = MinMaxForColumns(difference->Summary, difference->RawScan(), 3.5, perColumn, 50);
            QVERIFY(SameColumns(got, DirectColumns(direct, 2, difference->Summary, 3.5, perColumn, 50)));
        }
        // Signals with different channel counts have no difference, and a null pointer comes back.
        QVERIFY(!MakeWaveDifference(MakeWaveSignal(source, 2, 8000, 128), MakeWaveSignal(result, 1, 8000, 128)));
    }

    // A click of one sample shows at every zoom, also where it sits right at
    // a column's first or last frame or at a summary block's edge.
    void oneSampleSpikeIsSeenAtEveryZoom() {
        const std::size_t frames = 3'000'000;
        // Besides the two ends and a place in the middle, the spike sits on the last frame of a
        // 32-frame block (32767) and on the first of the next (32768).
        for (std::size_t at :
             {std::size_t{0}, std::size_t{32 * 1024 - 1}, std::size_t{32 * 1024}, std::size_t{1'234'567}, frames - 1}) {
            const auto signal = Spike(frames, at, -30000);
            // From 1/64 of a frame per column, where one frame spans 64 columns, to 4,194,304,
            // where one column is longer than the whole sound.
            for (int zoom = -6; zoom <= 22; ++zoom) {
                const double perColumn = std::exp2(zoom);
                const int columns = 400;
                // Columns starting at the spike, ending just after it, and anywhere.
                for (double first : {double(at), double(at) + 1 - perColumn * 7, double(at) - 199.3 * perColumn}) {
                    const auto ranges = MinMaxForColumns(signal->Summary, signal->RawScan(), first, perColumn, columns);
                    // The spike fills the time from at to at + 1 and is in view if that overlaps
                    // the columns. At 1/64 the second start lies inside the spike's own frame, at
                    // + 0.89, and the spike must still be seen.
                    const bool inView = double(at) + 1 > first && double(at) < first + columns * perColumn;
                    // All other samples are 0, so a Min of -30000 can only come from the spike.
                    const bool seen = std::any_of(ranges.begin(), ranges.end(),
                                                  [](const TMinMax& r) { return !r.Empty() && r.Min == -30000; });
                    QVERIFY2(
                        seen == inView,
                        qPrintable(QStringLiteral("spike at %1, zoom 2^%2, first %3").arg(at).arg(zoom).arg(first)));
                }
            }
        }
    }

    void viewDrawsTheSpikeWhenShowingEverything() {
        TWaveformView view;
        view.resize(1600, 300);
        view.SetSignals(Spike(5'000'000, 2'500'001, 32000), nullptr, nullptr);
        // New signals are shown whole at first: 5,000,000 frames over 1600 pixels make 3125 frames
        // each.
        QCOMPARE(view.FramesPerPixel(), 5'000'000 / 1600.0);
        const QImage image = Render(view);
        // 2,500,001 / 3125 is just above 800, so the spike is the second frame of column 800. The
        // next edge may move down by less than 196 frames, which cannot push the spike into
        // another column.
        const int x = static_cast<int>((2'500'001 - view.FirstFrame()) / view.FramesPerPixel());
        const int top = TWaveformView::kRulerHeight + 2;
        // The spike reaches the top of the source lane; nowhere else does the trace leave the middle.
        QVERIFY(ColourInColumn(image, x, top, top + 3, QColor(0, 0, 128).rgb()));
        QVERIFY(!ColourInColumn(image, x - 5, top, top + 20, QColor(0, 0, 128).rgb()));
    }

    void viewRendersAtExtremeZoomsAndWithoutSignals() {
        TWaveformView view;
        view.resize(1600, 300);
        // Mostly this test asks that drawing gets through; the pictures themselves are not looked
        // at.
        QVERIFY(!Render(view).isNull()); // nothing to show
        view.SetSignals(Spike(1, 0, 100), nullptr, nullptr);
        Render(view);
        std::vector<std::int32_t> tone(441000);
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int32_t>(20000 * std::sin(i * 0.05));
        const auto source = MakeWaveSignal(tone, 1, 44100, 32768);
        // The division rounds toward zero, so 20000 becomes 19968 and -20000 becomes -19968. This
        // gives the difference lane something to draw, at most 255 high.
        for (auto& v : tone) v = v / 256 * 256;
        const auto result = MakeWaveSignal(tone, 1, 44100, 32768);
        view.SetSignals(source, result, MakeWaveDifference(source, result));
        for (double scale : {1e-9, 1.0 / 64, 1.0, 1e9}) {
            for (double first : {-1e12, 0.0, 440000.0, 1e12}) {
                view.SetView(first, scale);
                // Scales and starts far out of range are accepted and brought back: no closer than
                // the minimum, no wider than the whole sound (441000 / 1600 = 275.625), and never
                // past either end.
                QVERIFY(view.FramesPerPixel() >= TWaveformView::kMinFramesPerPixel);
                QVERIFY(view.FramesPerPixel() <= 441000.0 / 1600);
                QVERIFY(view.FirstFrame() >= 0);
                // The small allowance is for rounding in the floating-point sum.
                QVERIFY(view.FirstFrame() + view.FramesPerPixel() * 1600 <= 441000 + 1e-6);
                Render(view);
            }
        }
        view.ClearSignals();
        Render(view);
    }

    void wheelZoomKeepsTheFrameUnderThePointer() {
        TWaveformView view;
        view.resize(800, 200);
        view.SetSignals(Spike(1'000'000, 10, 1), nullptr, nullptr);
        const QPointF pointer(300, 100);
        // 120 is one notch of the wheel. The order matters: the view starts fully zoomed out, so
        // the first step must zoom in, and the running total stays at 120 or more. At the limit
        // the scale would not change and the check below would fail.
        for (int delta : {120, 120, 360, -120, 240, -480}) {
            const double before = view.FrameAtX(pointer.x());
            const double scale = view.FramesPerPixel();
            QWheelEvent wheel(pointer, view.mapToGlobal(pointer), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&view, &wheel);
            QCOMPARE_NE(view.FramesPerPixel(), scale);
            // The allowance comes to one frame.
            QVERIFY(std::abs(view.FrameAtX(pointer.x()) - before) < 1e-6 * 1'000'000);
            QCOMPARE(delta > 0, view.FramesPerPixel() < scale);
        }
    }

    void clickAsksToPlayFromThereAndDragPans() {
        TWaveformView view;
        view.resize(1000, 200);
        view.SetSignals(Spike(100'000, 10, 1), nullptr, nullptr);
        view.SetView(20'000, 10);
        // The spy has to be connected before the click, or the request would be missed.
        QSignalSpy starts(&view, &TWaveformView::PlayStartRequested);
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(250, 100));
        QCOMPARE(starts.count(), 1);
        // Pixel 250 at 10 frames each, from frame 20,000, is frame 22,500.
        QCOMPARE(starts.at(0).at(0).toLongLong(), 22'500);

        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(500, 100));
        // A move changes no button, so its own button is NoButton while the left one is given as
        // held; the held button is what makes this a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(400, 100), view.mapToGlobal(QPointF(400, 100)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(400, 100));
        // Dragging 100 pixels to the left brings on later sound: 100 × 10 frames added to 20,000.
        QCOMPARE(view.FirstFrame(), 21'000.0);
        QCOMPARE(starts.count(), 1); // a drag is no click

        // The scroll bar follows the view and moves it.
        QScrollBar* bar = view.ScrollBar();
        // At this zoom the bar counts in tens of frames, so frame 21,000 reads 2,100 and setting
        // 5,000 gives frame 50,000.
        QCOMPARE(bar->value(), 2'100);
        bar->setValue(5'000);
        QCOMPARE(view.FirstFrame(), 50'000.0);
    }

    // Zoomed in, a playhead that leaves the view turns the page, forward or
    // back; not while the user holds the view, and never zoomed out.
    void theViewFollowsThePlayhead() {
        TWaveformView view;
        view.resize(1000, 200);
        view.SetSignals(Spike(100'000, 10, 1), nullptr, nullptr);
        view.SetView(20'000, 10); // 10,000 frames in view
        const struct {
            qint64 Playhead;
            // Each step starts from the view the last one left. Frame 29,999 is the last in view;
            // 30,000 turns the page and lands a twentieth of the view, 500 frames, from the left
            // edge. For 99,999 that would be 99,499, but the view stops at 90,000 so as not to run
            // past the end.
            double First;
        } steps[] = {{25'000, 20'000}, {29'999, 20'000}, {30'000, 29'500}, {5'000, 4'500}, {99'999, 90'000}};
        for (const auto& step : steps) {
            view.SetPlayhead(step.Playhead);
            QCOMPARE(view.FirstFrame(), step.First);
            QCOMPARE(view.FramesPerPixel(), 10.0);
        }
        view.SetView(20'000, 10);
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(500, 100));
        // The button is still down, so the view stays although the playhead is far outside it.
        view.SetPlayhead(60'000);
        QCOMPARE(view.FirstFrame(), 20'000.0);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(500, 100));
        view.SetPlayhead(60'030);
        QCOMPARE(view.FirstFrame(), 59'530.0);
        // With the whole sound in view the playhead cannot leave it, so the start stays at 0.
        view.ShowAll();
        view.SetPlayhead(80'000);
        QCOMPARE(view.FirstFrame(), 0.0);
    }
};

// This supplies main() with the application object that widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestWaveform)
#include "test_ui_waveform.moc"
