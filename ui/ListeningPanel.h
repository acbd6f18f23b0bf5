#pragma once
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <optional>

#include "ui/SoundPlayer.h"
#include "ui/WaveformView.h"

// The listening panel of the selected playlist entry: the waveform view, the
// A/B buttons that play the source or what the chip plays, a line that tells
// while the chip's result is being computed, and the figures under the view.
// The space bar plays or stops the lane chosen last. The panel only shows
// what it is given; reading and encoding happen elsewhere.
class TListeningPanel : public QWidget {
    Q_OBJECT
public:
    enum class TLane { Source, Result };

    explicit TListeningPanel(QWidget* parent = nullptr);

    // A new entry: shows its source, drops the result and the figures. A
    // lane held (see HoldPlayback) plays on once its signal is back.
    void SetSource(std::shared_ptr<const TWaveSignal> source);
    // More of the source shown (it is read while shown), or the source that
    // the result was made from; the first one is shown as SetSource does.
    void GrowSource(std::shared_ptr<const TWaveSignal> source);
    // The chip's result for the current settings; difference may be null.
    void SetResult(std::shared_ptr<const TWaveSignal> result, std::shared_ptr<const TWaveDifference> difference,
                   const QString& figures);
    // Settings changed: the old result no longer holds.
    void ClearResult();
    // Nothing selected.
    void Clear();
    // The same entry is about to be coded anew: the lane playing stops and
    // plays on from the same moment once its new signal is set (the source
    // lane plays on untouched unless the source changes too). Another entry,
    // Clear, a run or a press on the buttons lets go of it.
    void HoldPlayback(bool sourceChanges);
    void DropHeldPlayback();
    bool HoldsPlayback() const { return Held.has_value(); }
    // 0..100 while the result is being computed; -1 when not.
    void SetComputing(int percent);
    void SetFigures(const QString& text);
    // A run has the processor: the panel says it waits.
    void SetPaused(bool paused);

    void Play(TLane lane);
    // Plays the lane chosen last, or stops it when it is playing.
    void TogglePlayback();
    void StopPlayback();
    TLane LastLane() const { return Lane; }
    bool IsPlaying() const { return Player->IsPlaying(); }

    TWaveformView* View() const { return WaveView; }
    TSoundPlayer* SoundPlayer() const { return Player; }
    QPushButton* PlaySource = nullptr;
    QPushButton* PlayResult = nullptr;
    QLabel* Computing = nullptr;
    QLabel* Figures = nullptr;
    // Why the lanes cannot be played, in view while that lasts.
    QLabel* OutputNote = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateButtons();
    void PlaybackFinished();
    void ResumeHeld(TLane lane);
    std::shared_ptr<const TWaveSignal> SignalOf(TLane lane) const;

    TWaveformView* WaveView = nullptr;
    TSoundPlayer* Player = nullptr;
    TLane Lane = TLane::Source;
    bool PlayingLaneValid = false;
    TLane PlayingLane = TLane::Source;
    struct THeld {
        TLane Lane;
        double Seconds; // where it was heard: the new signal's rate may differ
    };
    std::optional<THeld> Held;
};
