#pragma once
#include <QAudioFormat>
#include <QObject>
#include <QTimer>
#include <memory>

#include "ui/WaveSignal.h"

class QAudioSink;
class QMediaDevices;
class TSignalDevice;

// Plays a signal from memory through the default audio output at the
// signal's own rate; only where the device refuses that rate (or channel
// count) does it fall back to the device's preferred format, converted on
// the fly (see TSignalDevice).
class TSoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit TSoundPlayer(QObject* parent = nullptr);
    ~TSoundPlayer() override;

    // True when there is a default audio output device.
    static bool OutputAvailable();
    bool Available() const { return Reason.isEmpty(); }
    // Why nothing can be played, in words for the panel; empty when it can.
    QString Unavailable() const { return Reason; }

    // Starts playing from startFrame; stops what was playing. False when
    // there is no output or the signal is empty.
    bool Play(std::shared_ptr<const TWaveSignal> signal, qint64 startFrame);
    void Stop();
    bool IsPlaying() const { return Sink != nullptr; }
    // The format the output was opened with for the last Play.
    QAudioFormat OutputFormat() const { return Format; }

signals:
    // The frame of the signal being heard, about every 30 ms while playing.
    void PositionChanged(qint64 frame);
    // Played to the end or stopped; not emitted by a Play that replaces a Play.
    void Finished();
    // The output went away or came back (see Unavailable).
    void AvailabilityChanged();

private:
    void ReportPosition();
    void SinkStateChanged();
    void Release();
    void OutputLost();
    void LookForOutput();
    void SetReason(const QString& reason);

    QString Reason;
    QMediaDevices* Devices = nullptr;
    // While the output is lost, looks for it again: the device list does not
    // always tell when a server comes back.
    QTimer Watch;
    std::shared_ptr<const TWaveSignal> Signal;
    QAudioSink* Sink = nullptr;
    TSignalDevice* Device = nullptr;
    QAudioFormat Format;
    qint64 StartFrame = 0;
    QTimer Ticker;
    // The source is used up and the output plays what it still holds.
    bool Draining = false;
    qint64 DrainDeadlineMs = 0;
};
