// Renders the window's pages and the About dialog into PNG files, with a small
// demo playlist in a scratch folder. Used by scripts/screenshot.sh.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/WaveFormat.h"
#include "ui/About.h"
#include "ui/Controls.h"
#include "ui/ListeningController.h"
#include "ui/ListeningPanel.h"
#include "ui/Main.h"
#include "ui/PieGauge.h"
#include "ui/RunController.h"
#include "ui/WindowServices.h"

namespace {

// A mono wave of the given samples (8-bit values are unsigned, as waves keep them).
void WriteWave(const QString& path, std::uint32_t rate, std::uint16_t bits, const std::vector<std::int32_t>& samples) {
    // Bytes, not samples: 2205 samples of 16 bits give 4410, of 8 bits 2205. The header is built
    // from this figure, so it must match what the loop below appends.
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * (bits / 8));
    // The 44 bytes of the canonical header come first; the samples are appended behind them.
    std::vector<std::uint8_t> out(44);
    WaveHeaderToBytes(MakeCanonicalWaveHeader(1, rate, bits, dataSize), out.data());
    for (const std::int32_t v : samples) {
        if (bits == 8) {
            out.push_back(static_cast<std::uint8_t>(v));
            continue;
        }
        // Going through int16 keeps the two's complement pattern, and the low byte is written
        // first as wave files require: -2 becomes 0xFFFE and is stored as FE FF.
        const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    if (std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb")) {
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
    }
}

// Writes a tenth of a second of a plain sine (2205 samples at 22050 Hz), in the form WriteWave
// expects for the given width.
void WriteDemoWave(const QString& path, double frequency, std::uint16_t bits) {
    const std::uint32_t rate = 22050, count = 2205;
    std::vector<std::int32_t> samples;
    for (std::uint32_t i = 0; i < count; ++i) {
        const double s = std::sin(6.283185307 * frequency * i / rate);
        // 16-bit samples swing around 0 up to 20000 either way. 8-bit ones are unsigned and swing
        // around 128, from 28 to 228, so neither form can leave its range.
        samples.push_back(bits == 16 ? static_cast<std::int32_t>(s * 20000) : static_cast<std::int32_t>(128 + s * 100));
    }
    WriteWave(path, rate, bits, samples);
}

// A few notes with a decay, long enough for the listening panel to show shape.
void WriteMelody(const QString& path) {
    // One and a half seconds: 22050 * 3 / 2 is 33075 samples.
    const std::uint32_t rate = 22050, count = rate * 3 / 2;
    const double notes[] = {392, 523.25, 659.25, 523.25, 783.99, 659.25};
    // Integer division gives 5512, and six notes of that length cover 33072 samples, three fewer
    // than count.
    const std::uint32_t noteLength = count / 6;
    std::vector<std::int32_t> samples;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The position inside the note, so that the decay and both sines start afresh with each
        // note.
        const std::uint32_t k = i % noteLength;
        const double t = static_cast<double>(k) / rate;
        // The last three samples (33072 to 33074) give note number 6, which is past the end of the
        // array; % 6 takes them back to the first note.
        const double f = notes[i / noteLength % 6];
        // A sine and its octave at 0.3 of the strength, so the sum stays within 1.3; times 21000
        // that is at most 27300, which fits in 16 bits.
        const double s = std::exp(-4.0 * t) * (std::sin(6.283185307 * f * t) + 0.3 * std::sin(6.283185307 * 2 * f * t));
        samples.push_back(static_cast<std::int32_t>(s * 21000));
    }
    WriteWave(path, rate, 16, samples);
}

// Keeps the event loop turning for at least ms milliseconds. A plain sleep would hold back the
// painting and the queued signals that the next picture depends on.
void Settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

// Takes the pictures in a fixed order, each building on the state the one before left: the file
// list, the conversion page, the listening panel after a real run, the About dialog. The exit code
// is 0 only if all four were saved.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName(QString::fromUtf8(kApplicationTitle));
    const QString outFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(outFolder);

    // Declared before the form, so the form is destroyed first and the folder is removed only
    // after that.
    QTemporaryDir scratch;
    const QString demo = scratch.path() + QStringLiteral("/sounds");
    QDir().mkpath(demo);
    const struct {
        const char* name;
        double frequency;
        std::uint16_t bits;
    } files[] = {{"drum_loop.wav", 80, 16}, {"engine_hum.wav", 120, 8},   {"jingle.wav", 660, 16},
                 {"laser.WAV", 1200, 8},    {"voice_intro.wav", 300, 16}, {"notes.txt", 0, 0}};
    for (const auto& file : files) {
        const QString path = demo + QLatin1Char('/') + QString::fromUtf8(file.name);
        // A width of 0 marks a file that is no wave: it is only created, empty.
        if (file.bits)
            WriteDemoWave(path, file.frequency, file.bits);
        else
            QFile(path).open(QIODevice::WriteOnly);
    }

    TQuietServices services;
    TForm1 form(services);
    form.show();
    form.ShowFolder(demo);
    QElapsedTimer wait;
    wait.start();
    // The file model fills in from a background thread, so its rows appear only while events are
    // processed. Five is the number of waves written above; after 5 seconds the program goes on
    // with what there is.
    while (form.FileModel()->rowCount(form.FileListBox1->rootIndex()) < 5 && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Settle(300);

    // Written after the folder was listed, for the playlist and the listening panel.
    WriteMelody(demo + QStringLiteral("/melody.wav"));
    for (const char* name : {"drum_loop.wav", "jingle.wav", "laser.WAV", "melody.wav", "voice_intro.wav"})
        form.AddToPlaylist(name, (demo + QLatin1Char('/') + QString::fromUtf8(name)).toStdString());
    // Items count from 0 in the order added above: 2 is laser.WAV, 1 is jingle.wav.
    form.ListView1->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(1));

    auto* selection = form.FileListBox1->selectionModel();
    const QModelIndex root = form.FileListBox1->rootIndex();
    selection->select(form.FileModel()->index(1, 0, root), QItemSelectionModel::Select);
    // Select without Clear adds this row to the one selected before, so the picture shows two
    // files selected.
    selection->setCurrentIndex(form.FileModel()->index(2, 0, root), QItemSelectionModel::Select);
    Settle(300);

    bool ok = form.grab().save(outFolder + QStringLiteral("/explorer.png"));
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    // No run has taken place yet, so the gauge is given a value by hand.
    form.CGauge1->SetProgress(62);
    Settle(300);
    // The save stands before ok, so this picture is still written when an earlier one failed; ok
    // remembers the failure.
    ok = form.grab().save(outFolder + QStringLiteral("/conversion.png")) && ok;

    // The listening panel after a run: statuses in the playlist, the melody
    // and what the chip plays from it below.
    QElapsedTimer running;
    // The run converts on a worker thread and reports through queued calls, so it ends only while
    // events are processed. The limit is 20 seconds.
    running.start();
    form.Button2Click();
    while (form.RunControl().IsRunning() && running.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(3));
    // The limit starts anew here: selecting the melody (item 3) sets off work of its own, and the
    // picture needs its result.
    running.restart();
    while ((form.Listening().Busy() || !form.ListeningPanel1->View()->Result()) && running.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    form.ListeningPanel1->View()->SetPlayStart(form.ListeningPanel1->View()->TotalFrames() / 3);
    Settle(300);
    ok = form.grab().save(outFolder + QStringLiteral("/listening-panel.png")) && ok;

    form.AboutDialog->show();
    Settle(300);
    ok = form.AboutDialog->grab().save(outFolder + QStringLiteral("/about.png")) && ok;
    form.AboutDialog->hide();
    return ok ? 0 : 1;
}
