#pragma once
#include <QIODevice>
#include <memory>
#include <vector>

#include "ui/WaveSignal.h"

// Reads a signal as 16-bit little-endian frames for an audio output, a window
// of frames at a time from the signal's store. When the output runs at another rate or channel
// count than the signal, frames are made by linear interpolation between the
// two nearest source frames (good enough for listening; it is used only where
// the device refuses the signal's own format) and channels are taken in turn
// (a mono output gets the mean of the source's channels).
class TSignalDevice : public QIODevice {
    Q_OBJECT
public:
    TSignalDevice(std::shared_ptr<const TWaveSignal> signal, qint64 startFrame, int outputRate, int outputChannels,
                  QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;
    // Source frames handed out so far, counted from the signal's start.
    double SourcePosition() const { return Position; }
    // Output frames handed out so far.
    qint64 OutputFrames() const { return Handed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    double SampleAt(std::size_t frame, int outputChannel);

    std::shared_ptr<const TWaveSignal> Signal;
    double Position = 0;
    double Step = 1; // source frames per output frame
    int OutputChannels = 1;
    qint64 Handed = 0;
    std::vector<std::int32_t> Window; // frames [WindowFirst, WindowFirst + WindowFrames)
    std::size_t WindowFirst = 0;
    std::size_t WindowFrames = 0;
};
