/*
 * Turns a stored signal into a stream of 16-bit samples that is pulled through readData. Position
 * walks the source in fractional frames, advancing by Step for each output frame, and atEnd and
 * bytesAvailable are worked out from it. SampleAt serves samples from a window that it refills
 * when a frame lies outside.
 */
#include "ui/SignalDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The signal must not be null. A 22050 Hz signal on a 44100 Hz output gives a Step of 0.5; a rate
// of 0 or less on either side leaves it at 1.
TSignalDevice::TSignalDevice(std::shared_ptr<const TWaveSignal> signal, qint64 startFrame, int outputRate,
                             int outputChannels, QObject* parent)
    : QIODevice(parent), Signal(std::move(signal)), OutputChannels(std::max(outputChannels, 1)) {
    Position = static_cast<double>(std::clamp<qint64>(startFrame, 0, static_cast<qint64>(Signal->Frames())));
    if (outputRate > 0 && Signal->SampleRate > 0) Step = static_cast<double>(Signal->SampleRate) / outputRate;
}

bool TSignalDevice::atEnd() const { return Position >= static_cast<double>(Signal->Frames()); }

qint64 TSignalDevice::bytesAvailable() const {
    const double left = std::max(static_cast<double>(Signal->Frames()) - Position, 0.0);
    // Rounded up because readData still makes a frame while Position is short of the end: 3 frames
    // left at Step 2 give 2 output frames.
    return static_cast<qint64>(std::ceil(left / Step)) * OutputChannels * 2 + QIODevice::bytesAvailable();
}

// The frame must be below Frames(), or the unsigned subtraction for the window size wraps.
double TSignalDevice::SampleAt(std::size_t frame, int outputChannel) {
    const auto channels = static_cast<std::size_t>(Signal->Channels);
    if (frame < WindowFirst || frame >= WindowFirst + WindowFrames) {
        // A tenth of a second or so a read: the store may be a file.
        constexpr std::size_t kWindowFrames = 4096;
        WindowFirst = frame;
        WindowFrames = std::min(kWindowFrames, Signal->Frames() - frame);
        Window.resize(WindowFrames * channels);
        Signal->ReadFrames(frame, Window);
    }
    const std::int32_t* f = Window.data() + (frame - WindowFirst) * channels;
    if (OutputChannels == 1 && channels > 1) {
        double sum = 0;
        for (std::size_t c = 0; c < channels; ++c) sum += f[c];
        return sum / static_cast<double>(channels);
    }
    // Outputs beyond the source's channels repeat its last one, so a mono source reaches both
    // sides of a stereo output.
    return f[std::min(static_cast<std::size_t>(outputChannel), channels - 1)];
}

qint64 TSignalDevice::readData(char* data, qint64 maxSize) {
    const std::size_t frames = Signal->Frames();
    const qint64 frameBytes = 2 * OutputChannels;
    // With a FullScale of 128, 64 becomes 16384, and 128 becomes 32768, which the clamp below
    // brings to 32767.
    const double toInt16 = 32768.0 / Signal->FullScale;
    qint64 written = 0;
    while (written + frameBytes <= maxSize && Position < static_cast<double>(frames)) {
        const auto at = static_cast<std::size_t>(Position);
        const double frac = Position - static_cast<double>(at);
        const std::size_t next = std::min(at + 1, frames - 1);
        for (int c = 0; c < OutputChannels; ++c) {
            double v = SampleAt(at, c);
            if (frac > 0) v += (SampleAt(next, c) - v) * frac;
            const auto s = static_cast<std::int16_t>(std::clamp(std::lround(v * toInt16), -32768L, 32767L));
            const unsigned char bytes[2] = {static_cast<unsigned char>(s & 0xFF),
                                            static_cast<unsigned char>((s >> 8) & 0xFF)};
            std::memcpy(data + written + 2 * c, bytes, 2);
        }
        written += frameBytes;
        Position += Step;
        ++Handed;
    }
    return written;
}
