/*
 * Ties a waveform view, a sound player and two buttons together so that one of two signals, the
 * source or the result, can be heard. The signals are kept in the view, and SignalOf reads them
 * back from there. Lane is the one the next toggle acts on, while PlayingLane and PlayingLaneValid
 * tell which one the player was last started with. When a signal is to be replaced, HoldPlayback
 * first notes the lane and the moment in seconds; setting the new signal then ends in ResumeHeld,
 * which starts that lane again.
 */
#include "ui/ListeningPanel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

TListeningPanel::TListeningPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ListeningPanel"));
    setFocusPolicy(Qt::StrongFocus);
    WaveView = new TWaveformView(this);
    Player = new TSoundPlayer(this);

    PlaySource = new QPushButton(tr("&A: Source"), this);
    PlaySource->setObjectName(QStringLiteral("PlaySource"));
    PlayResult = new QPushButton(tr("&B: Chip"), this);
    PlayResult->setObjectName(QStringLiteral("PlayResult"));
    for (QPushButton* button : {PlaySource, PlayResult}) {
        // A click flips the checked state by itself; UpdateButtons sets it again from what the
        // player does.
        button->setCheckable(true);
        // The space bar belongs to the panel, not to a focused button.
        button->setFocusPolicy(Qt::NoFocus);
    }
    Computing = new QLabel(this);
    Computing->setObjectName(QStringLiteral("Computing"));
    Computing->hide();
    Figures = new QLabel(this);
    Figures->setObjectName(QStringLiteral("Figures"));
    Figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Figures->setWordWrap(true);
    OutputNote = new QLabel(this);
    OutputNote->setObjectName(QStringLiteral("OutputNote"));
    OutputNote->setWordWrap(true);
    OutputNote->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PlaySource);
    buttons->addWidget(PlayResult);
    buttons->addSpacing(12);
    buttons->addWidget(Computing);
    buttons->addWidget(OutputNote, 1);
    buttons->addStretch(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(WaveView, 1);
    layout->addLayout(buttons);
    layout->addWidget(Figures);

    // Lane is set before the toggle: a press on this button while the other lane plays switches
    // over, and a press while this lane plays stops it.
    connect(PlaySource, &QPushButton::clicked, this, [this] {
        Lane = TLane::Source;
        TogglePlayback();
    });
    connect(PlayResult, &QPushButton::clicked, this, [this] {
        Lane = TLane::Result;
        TogglePlayback();
    });
    connect(WaveView, &TWaveformView::PlayStartRequested, this, [this](qint64 frame) {
        // Play reads its start from the view, so the new one is stored before the lane is started
        // again.
        WaveView->SetPlayStart(frame);
        if (IsPlaying()) Play(PlayingLane);
        // Held, it goes on from the new place (the lanes share one rate).
        if (const auto signal = WaveView->Source(); Held && signal && signal->SampleRate > 0) {
            // Kept in seconds, so it still fits a signal of another rate: frame 22050 at 44100 is
            // 0.5. The conversion to double keeps the fraction.
            Held->Seconds = double(frame) / signal->SampleRate;
            WaveView->SetPlayhead(frame);
        }
    });
    connect(Player, &TSoundPlayer::PositionChanged, WaveView, &TWaveformView::SetPlayhead);
    connect(Player, &TSoundPlayer::Finished, this, &TListeningPanel::PlaybackFinished);
    connect(Player, &TSoundPlayer::AvailabilityChanged, this, &TListeningPanel::UpdateButtons);
    UpdateButtons();
}

void TListeningPanel::SetSource(std::shared_ptr<const TWaveSignal> source) {
    StopPlayback();
    // The nulls drop the old result and its difference. Held is not touched, so a held result lane
    // goes on waiting for SetResult.
    WaveView->SetSignals(std::move(source), nullptr, nullptr);
    Figures->clear();
    UpdateButtons();
    ResumeHeld(TLane::Source);
}

// Once a source is shown, the new one must not be null: its Samples are compared to tell a grown
// source from a replaced one.
void TListeningPanel::GrowSource(std::shared_ptr<const TWaveSignal> source) {
    if (!WaveView->Source()) {
        SetSource(std::move(source));
        return;
    }
    // Whatever plays goes on: the source's store is the same, only more of it
    // is known; or the prepared sound replaces the sound as read, and plays
    // on from the same moment.
    if (WaveView->Source()->Samples != source->Samples) HoldPlayback(true);
    // The result stays in view, but its difference goes until SetResult brings one again.
    WaveView->SetSignals(std::move(source), WaveView->Result(), nullptr);
    UpdateButtons();
    ResumeHeld(TLane::Source);
}

void TListeningPanel::SetResult(std::shared_ptr<const TWaveSignal> result,
                                std::shared_ptr<const TWaveDifference> difference, const QString& figures) {
    // PlayingLane keeps its last value after playback ends, so it counts only together with
    // PlayingLaneValid. A playing source lane is not disturbed.
    if (PlayingLaneValid && PlayingLane == TLane::Result) StopPlayback();
    WaveView->SetSignals(WaveView->Source(), std::move(result), std::move(difference));
    SetComputing(-1);
    Figures->setText(figures);
    UpdateButtons();
    ResumeHeld(TLane::Result);
}

// With a null result ResumeHeld returns early and keeps Held, so a held result lane outlasts this
// call and plays on when the next result is set.
void TListeningPanel::ClearResult() { SetResult(nullptr, nullptr, QString()); }

void TListeningPanel::Clear() {
    DropHeldPlayback();
    StopPlayback();
    WaveView->ClearSignals();
    SetComputing(-1);
    Figures->clear();
    UpdateButtons();
}

void TListeningPanel::HoldPlayback(bool sourceChanges) {
    if (!IsPlaying() || !PlayingLaneValid || (PlayingLane == TLane::Source && !sourceChanges)) return;
    const std::shared_ptr<const TWaveSignal> playing = SignalOf(PlayingLane);
    // A playhead of -1 means none is shown; it counts as the start.
    const qint64 frame = std::max<qint64>(WaveView->Playhead(), 0);
    // Lane and moment are taken before the stop, because PlaybackFinished resets the playhead and
    // PlayingLaneValid.
    const THeld held{PlayingLane, playing && playing->SampleRate > 0 ? double(frame) / playing->SampleRate : 0.0};
    StopPlayback();
    Held = held;
    WaveView->SetPlayhead(frame); // where it goes on
}

void TListeningPanel::DropHeldPlayback() { Held.reset(); }

void TListeningPanel::ResumeHeld(TLane lane) {
    const std::shared_ptr<const TWaveSignal> signal = SignalOf(lane);
    // Returning here leaves Held as it is, so a later signal for the lane can still take it up.
    if (!Held || Held->Lane != lane || !signal || signal->Frames() == 0) return;
    // Held at 1.5 seconds, a new signal at rate 8000 goes on at frame 12000. If it is incomplete
    // with 9000 frames read, it waits for the next call; if it is complete with 10000 frames, the
    // hold is given up.
    const auto frame = static_cast<qint64>(Held->Seconds * signal->SampleRate);
    // A source still being read plays on once it is read that far.
    if (!signal->Complete() && frame >= static_cast<qint64>(signal->Summary.Frames)) return;
    Held.reset();
    if (frame >= static_cast<qint64>(signal->Frames())) return; // the new signal ends before that moment
    Lane = lane;
    PlayingLaneValid = Player->Play(signal, frame);
    PlayingLane = lane;
    UpdateButtons();
}

void TListeningPanel::SetComputing(int percent) {
    // A percent of 42 gives "Computing… 42%": arg replaces %1 and the last % sign stays. A
    // negative value empties and hides the label, which SetPaused uses too, so the later call
    // decides what it says.
    const QString text = percent < 0 ? QString() : tr("Computing\u2026 %1%").arg(percent);
    Computing->setText(text);
    Computing->setVisible(percent >= 0);
    WaveView->SetResultNote(text);
}

void TListeningPanel::SetFigures(const QString& text) { Figures->setText(text); }

void TListeningPanel::SetPaused(bool paused) {
    if (paused) DropHeldPlayback(); // nothing starts playing by itself after a run
    const QString text = paused ? tr("paused during the run") : QString();
    Computing->setText(text);
    Computing->setVisible(paused);
    // The view gets the note only while it has no result to show.
    WaveView->SetResultNote(paused && !WaveView->Result() ? text : QString());
}

std::shared_ptr<const TWaveSignal> TListeningPanel::SignalOf(TLane lane) const {
    return lane == TLane::Source ? WaveView->Source() : WaveView->Result();
}

void TListeningPanel::Play(TLane lane) {
    Lane = lane;
    // A negative play start counts as the beginning of the signal.
    const qint64 start = std::max<qint64>(WaveView->PlayStart(), 0);
    PlayingLaneValid = Player->Play(SignalOf(lane), start);
    PlayingLane = lane;
    UpdateButtons();
}

void TListeningPanel::TogglePlayback() {
    DropHeldPlayback(); // the user's choice wins over playing on by itself
    if (IsPlaying() && PlayingLane == Lane)
        StopPlayback();
    else
        Play(Lane);
}

void TListeningPanel::StopPlayback() { Player->Stop(); }

void TListeningPanel::PlaybackFinished() {
    PlayingLaneValid = false;
    WaveView->SetPlayhead(-1);
    UpdateButtons();
}

void TListeningPanel::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is left out, or holding the key down would start and stop the sound over and
    // over.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        TogglePlayback();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TListeningPanel::UpdateButtons() {
    const bool available = Player->Available();
    const struct {
        QPushButton* Button;
        TLane Lane;
        QString Tip;
    } rows[] = {{PlaySource, TLane::Source, tr("Play the source (Alt+A; Ctrl+Space plays the lane chosen last)")},
                {PlayResult, TLane::Result, tr("Play what the chip plays (Alt+B; Ctrl+Space plays the lane chosen last)")}};
    for (const auto& row : rows) {
        row.Button->setEnabled(available && SignalOf(row.Lane) != nullptr);
        row.Button->setToolTip(available ? row.Tip : Player->Unavailable());
        // Also undoes the flip of a click when nothing started to play.
        row.Button->setChecked(IsPlaying() && PlayingLane == row.Lane);
    }
    OutputNote->setText(Player->Unavailable());
    OutputNote->setVisible(!available);
}
