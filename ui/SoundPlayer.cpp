#include "ui/SoundPlayer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QDateTime>
#include <QMediaDevices>
#include <algorithm>

#include "ui/SignalDevice.h"

namespace {

// The signal's own format when the device takes it; else the device's
// preferred rate and channel count, still as 16-bit samples.
QAudioFormat ChooseFormat(const QAudioDevice& device, const TWaveSignal& signal) {
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setSampleRate(signal.SampleRate);
    format.setChannelCount(signal.Channels);
    if (device.isFormatSupported(format)) return format;
    const QAudioFormat preferred = device.preferredFormat();
    format.setSampleRate(preferred.sampleRate());
    if (device.isFormatSupported(format)) return format;
    format.setChannelCount(preferred.channelCount());
    return format;
}

const char* const kNoOutput = "No audio output device was found.";
const char* const kOutputLost = "The audio output went away; playing comes back when an output is found.";

// Whether the default output takes a stream now. The device list does not
// tell: it still names a server that has gone, and a server that came back
// takes streams only once the multimedia backend has reconnected to it.
bool OutputAnswers() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    auto* probe = new QAudioSink(device, device.preferredFormat());
    probe->start();
    const bool answers = probe->error() == QAudio::NoError;
    probe->stop();
    probe->deleteLater();
    return answers;
}

} // namespace

TSoundPlayer::TSoundPlayer(QObject* parent) : QObject(parent), Devices(new QMediaDevices(this)) {
    if (!OutputAvailable()) Reason = tr(kNoOutput);
    Ticker.setInterval(30);
    connect(&Ticker, &QTimer::timeout, this, &TSoundPlayer::ReportPosition);
    connect(Devices, &QMediaDevices::audioOutputsChanged, this, &TSoundPlayer::LookForOutput);
    Watch.setInterval(1000);
    connect(&Watch, &QTimer::timeout, this, &TSoundPlayer::LookForOutput);
    if (!Available()) Watch.start();
}

TSoundPlayer::~TSoundPlayer() { Release(); }

bool TSoundPlayer::OutputAvailable() { return !QMediaDevices::defaultAudioOutput().isNull(); }

bool TSoundPlayer::Play(std::shared_ptr<const TWaveSignal> signal, qint64 startFrame) {
    Release();
    if (!Available() || !signal || signal->Frames() == 0 || signal->SampleRate <= 0) return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        OutputLost();
        return false;
    }
    Signal = std::move(signal);
    StartFrame = std::clamp<qint64>(startFrame, 0, static_cast<qint64>(Signal->Frames()) - 1);
    Format = ChooseFormat(device, *Signal);
    Device = new TSignalDevice(Signal, StartFrame, Format.sampleRate(), Format.channelCount(), this);
    Device->open(QIODevice::ReadOnly);
    Sink = new QAudioSink(device, Format, this);
    // A quarter second ahead keeps playing smooth on a busy machine; stopping
    // does not wait for it.
    Sink->setBufferSize(Format.bytesForDuration(250'000));
    // Queued: the handler may delete the sink that emits.
    connect(Sink, &QAudioSink::stateChanged, this, &TSoundPlayer::SinkStateChanged, Qt::QueuedConnection);
    Sink->start(Device);
    if (Sink->error() != QAudio::NoError) {
        OutputLost();
        return false;
    }
    Ticker.start();
    emit PositionChanged(StartFrame);
    return true;
}

void TSoundPlayer::Stop() {
    if (!Sink) return;
    Release();
    emit Finished();
}

void TSoundPlayer::Release() {
    Ticker.stop();
    Draining = false;
    if (Sink) {
        Sink->disconnect(this);
        Sink->stop();
        // Not deleted here: a sink whose server went away can crash when
        // deleted from inside a call that reached it.
        Sink->deleteLater();
        Sink = nullptr;
    }
    delete Device;
    Device = nullptr;
    Signal.reset();
}

void TSoundPlayer::ReportPosition() {
    if (!Sink || !Signal) return;
    // What the output has taken, in source frames; the device's own latency
    // is small beside a 30 ms tick.
    const qint64 played = Sink->processedUSecs();
    const auto frame = StartFrame + static_cast<qint64>(static_cast<double>(played) / 1e6 * Signal->SampleRate);
    emit PositionChanged(std::min(frame, static_cast<qint64>(Signal->Frames())));
    if (!Draining) return;
    const qint64 handed = Device->OutputFrames() * 1'000'000 / Format.sampleRate();
    if (played >= handed || QDateTime::currentMSecsSinceEpoch() > DrainDeadlineMs) Stop();
}

void TSoundPlayer::SinkStateChanged() {
    if (!Sink) return;
    const QAudio::State state = Sink->state();
    // Idle with the source used up: the output still holds its buffer, and
    // stopping now would cut the end off; the ticker stops once it is heard.
    // Idle before that is an underrun and playing goes on.
    if (state == QAudio::IdleState && Device && Device->atEnd() && !Draining) {
        Draining = true;
        DrainDeadlineMs =
            QDateTime::currentMSecsSinceEpoch() + 500 + Format.durationForBytes(Sink->bufferSize()) / 1000;
    } else if (state == QAudio::StoppedState && Sink->error() != QAudio::NoError) {
        OutputLost();
    }
}

void TSoundPlayer::OutputLost() {
    const bool wasPlaying = Sink != nullptr;
    Release();
    SetReason(OutputAvailable() ? tr(kOutputLost) : tr(kNoOutput));
    if (wasPlaying) emit Finished();
}

void TSoundPlayer::LookForOutput() {
    if (Sink) return; // playing: the sink tells when the output goes
    if (!OutputAvailable()) {
        SetReason(tr(kNoOutput));
        return;
    }
    // A lost output is back once it takes a stream again.
    if (!Available() && (Reason == tr(kNoOutput) || OutputAnswers())) SetReason(QString());
}

void TSoundPlayer::SetReason(const QString& reason) {
    if (reason == Reason) return;
    Reason = reason;
    if (Available())
        Watch.stop();
    else
        Watch.start();
    emit AvailabilityChanged();
}
