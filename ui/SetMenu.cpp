// The window's sound sets: the File menu, the set's and each sound's own
// settings, and "Start" building the set as the command line's build does.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTreeWidget>

#include <filesystem>

#include "base/OutputFile.h"
#include "base/Paths.h"
#include "core/SetBank.h"
#include "core/EntryFigures.h"
#include "core/Messages.h"
#include "core/SetPlan.h"
#include "core/SetTextPatch.h"
#include "ui/Controls.h"
#include "ui/ListeningController.h"
#include "ui/Main.h"
#include "ui/MainSupport.h"
#include "ui/PieGauge.h"
#include "ui/RunController.h"
#include "ui/SetBuildController.h"
#include "ui/SetDialogs.h"
#include "ui/WindowServices.h"

namespace {

// A dialog's values that the set file's reader or the build would refuse,
// one "key: text" a line; empty when there are none.
QString MistakesText(const std::vector<TSetProblem>& mistakes) {
    QStringList lines;
    for (const TSetProblem& problem : mistakes)
        lines << (problem.Key.empty() ? Q(problem.Text) : Q(problem.Key) + QStringLiteral(": ") + Q(problem.Text));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void TForm1::BuildFileMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    auto add = [&](const QString& text, const char* name, QKeySequence keys, auto handler) {
        QAction* action = file->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        // The handlers differ in what they return: Save and Save As answer with a bool that other
        // methods here use, and the inner lambda drops it for the menu.
        connect(action, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        return action;
    };
    NewSetAction = add(QStringLiteral("&New Set"), "NewSetAction", QKeySequence::New, &TForm1::NewSetClick);
    OpenSetAction = add(QStringLiteral("&Open Set..."), "OpenSetAction", QKeySequence::Open, &TForm1::OpenSetClick);
    SaveSetAction = add(QStringLiteral("&Save Set"), "SaveSetAction", QKeySequence::Save, &TForm1::SaveSetClick);
    SaveSetAsAction =
        add(QStringLiteral("Save Set &As..."), "SaveSetAsAction", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
            &TForm1::SaveSetAsClick); // the platform's SaveAs is empty on some desktops
    file->addSeparator();
    SetPropertiesAction =
        add(QStringLiteral("Set &Properties..."), "SetPropertiesAction", QKeySequence(), &TForm1::SetPropertiesClick);
    SoundSettingsAction = add(QStringLiteral("Sound Se&ttings..."), "SoundSettingsAction", QKeySequence(),
                              &TForm1::SoundSettingsClick);
    CloseSetAction = add(QStringLiteral("&Close Set"), "CloseSetAction", QKeySequence(), &TForm1::CloseSetClick);
    // These three need a set, and ShowSetState switches them from here on. Properties and Sound
    // Settings stay enabled because their handlers make a set when there is none.
    for (QAction* action : {SaveSetAction, SaveSetAsAction, CloseSetAction}) action->setEnabled(false);
}

// There is no changed flag: the text that would be saved now is compared with the text of the last
// save. A change taken back by hand therefore counts as no change, and an edit to the playlist or
// the settings that alters the text counts without having to report itself.
bool TForm1::SetModified() const {
    return SoundSet && FormatWindowSet(*SoundSet, Playlist, Settings) != SoundSet->SavedText;
}

QString TForm1::SetDisplayName() const {
    if (!SoundSet) return {};
    return SoundSet->Path.empty() ? QStringLiteral("Untitled set") : QFileInfo(Q(SoundSet->Path)).fileName();
}

// True means the caller may go on and replace or close the set. Save counts as that only if the
// file was written, so a cancelled file choice or a failed write keeps the set open.
bool TForm1::AskAboutUnsavedSet() {
    if (!SetModified()) return true;
    switch (Services.AskUnsaved(this, SetDisplayName())) {
    case TWindowServices::TUnsavedAnswer::Save: return SaveSetClick();
    case TWindowServices::TUnsavedAnswer::Discard: return true;
    case TWindowServices::TUnsavedAnswer::Cancel: break;
    }
    return false;
}

// Empties the list and adds the given entries one by one. The added entries have ids of their own,
// so what is keyed by id is moved over: options kept under id 3 in entries end up under id 17 if
// that is what the added entry got.
void TForm1::ReplacePlaylist(const TPlaylist& entries, const std::map<std::uint64_t, TSetEntryOwn>& own) {
    QList<QTreeWidgetItem*> all;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) all << ListView1->topLevelItem(i);
    RemoveEntries(all);
    std::map<std::uint64_t, TSetEntryOwn> ownById;
    std::map<std::uint64_t, int> soundById;
    for (const TPlaylistEntry& entry : entries.Entries) {
        AddToPlaylist(entry.SourceName, entry.SourcePath);
        const std::uint64_t id = Playlist.Entries.back().Id;
        if (const auto at = own.find(entry.Id); at != own.end()) ownById[id] = at->second;
        if (SoundSet)
            if (const auto at = SoundSet->SoundOfEntry.find(entry.Id); at != SoundSet->SoundOfEntry.end())
                soundById[id] = at->second;
    }
    if (SoundSet) {
        // Set after the loop and not within it: own may refer to SoundSet->Own itself, as in
        // OpenSetFile, and the loop still reads both old maps.
        SoundSet->Own = std::move(ownById);
        SoundSet->SoundOfEntry = std::move(soundById);
    }
}

void TForm1::EnsureSet() {
    if (SoundSet) return;
    // The set's defaults start as the window's settings; the window gets its
    // own back when the set is closed.
    WindowOwnSettings = Settings;
    SoundSet = NewSetDocument();
}

void TForm1::NewSetClick() {
    if (SetBuilder->IsRunning() || Runner->IsRunning() || !AskAboutUnsavedSet()) return;
    // A playlist in no set becomes the new set's sounds; one of a set is
    // in that set's file.
    const bool fromPlaylist = !SoundSet;
    // Keeps the window's settings if no set was open. If one was, the settings kept back then
    // stay, and just the document is replaced below.
    EnsureSet();
    *SoundSet = NewSetDocument();
    if (!fromPlaylist) ReplacePlaylist(TPlaylist{}, {});
    ForgetRunStatuses(true);
    // Sounds not in any file yet are unsaved work.
    SoundSet->SavedText = Playlist.Entries.empty() ? FormatWindowSet(*SoundSet, Playlist, Settings) : std::string();
    ShowSetState();
}

void TForm1::OpenSetClick() {
    if (SetBuilder->IsRunning() || Runner->IsRunning() || !AskAboutUnsavedSet()) return;
    const QString start = SoundSet && !SoundSet->Path.empty() ? QFileInfo(Q(SoundSet->Path)).absolutePath() : QString();
    const std::optional<QString> path = Services.PickSetFile(this, false, start);
    if (!path) return;
    // AskAboutUnsavedSet says nothing of entries that are in no set, so losing them needs a
    // question of its own.
    if (!SoundSet && !Playlist.Entries.empty() &&
        !Services.AskToGoOn(this, Q(DropPlaylistQuestion(Playlist.Entries.size()))))
        return;
    OpenSetFile(*path);
}

bool TForm1::OpenSetFile(const QString& path) {
    const std::string file = S(path);
    // The text is kept, so that saving changes keeps what a person wrote.
    QFile in(path);
    const std::optional<std::string> text =
        in.open(QIODevice::ReadOnly) ? std::optional<std::string>(in.readAll().toStdString()) : std::nullopt;
    const TSetParse parse = text ? ParseSoundSet(*text, file) : LoadSoundSet(file);
    // A file that cannot be read as a set is refused; the mistakes only the
    // build would find (a missing source, a name taken twice) are all named
    // now, as the command line names them, and the set opens to be mended.
    const std::vector<TSetProblem> problems = parse.Problems.empty() ? PlanSoundSet(parse.Set).Problems : parse.Problems;
    if (!problems.empty()) {
        QStringList lines;
        for (const TSetProblem& problem : problems) lines << Q(SetProblemLine(file, problem));
        Services.ShowMessage(this, lines.join(QLatin1Char('\n')));
        if (!parse.Problems.empty()) return false;
    }
    TOpenedSet opened = OpenedSet(file, parse.Set, Settings);
    // With another set open, Settings holds that set's defaults, so the window's own are kept only
    // when there was none. This has to happen before the next line changes Settings.
    if (!SoundSet) WindowOwnSettings = Settings;
    Settings = SettingsWithDefaults(Settings, parse.Set);
    PushSettingsToControls();
    SettingsChanged();
    ForgetRunStatuses(true);
    opened.Document.FileText = *text;
    // In place before ReplacePlaylist runs, which takes the sound numbers from SoundSet and writes
    // both maps back under the new ids.
    SoundSet = std::move(opened.Document);
    {
        QuietSelection = true; // what is wrong with the sources was said above
        const auto speak = qScopeGuard([this] { QuietSelection = false; });
        ReplacePlaylist(opened.Playlist, SoundSet->Own);
    }
    ShowSetState();
    return true;
}

// Works on a copy that replaces SoundSet after the file is committed. Until then a refusal or a
// failed write returns false and leaves path, texts and sound numbers as they were.
bool TForm1::WriteSetFile(const std::string& path) {
    TSetDocument document = *SoundSet;
    document.Path = path;
    const std::string text = FormatWindowSet(document, Playlist, Settings);
    // Never a file the tool will not read back.
    if (const TSetParse check = ParseSoundSet(text, path); !check.Problems.empty()) {
        Services.ShowMessage(this, MistakesText(check.Problems));
        return false;
    }
    // Over a file read before: its comments, order and left-out keys stay.
    std::string written = text;
    if (!document.FileText.empty()) {
        // For each entry, the index of the sound it came from in the file's text, or -1 for a new
        // one. If the file held A, B and C, and B was removed and D added at the end, the list is
        // 0, 2, -1.
        std::vector<int> origins;
        for (const TPlaylistEntry& entry : Playlist.Entries) {
            const auto at = document.SoundOfEntry.find(entry.Id);
            origins.push_back(at == document.SoundOfEntry.end() ? -1 : at->second);
        }
        if (std::optional<std::string> patched = PatchSetText(document.FileText, text, path, origins))
            written = std::move(*patched);
        else if (document.FileText != document.SavedText && // not the window's own layout
                 !Services.AskToGoOn(this, Q(RewriteSetQuestion(S(SetDisplayName())))))
            return false;
    }
    // Whole or not at all: a set file is never left half-written.
    TOutputFile out;
    if (!out.Create(path) || !out.Write(written.data(), written.size()) || !out.Commit()) {
        Services.ShowMessage(this, Q(CantCreateMessage(path)));
        return false;
    }
    // Two texts are kept: SavedText is the window's own layout, which SetModified compares with,
    // and FileText is what stands on disk, which the next save patches.
    document.SavedText = text;
    document.FileText = written;
    // The file now lists the sounds in playlist order, so the numbers start afresh. After B is
    // removed from A, B, C, the number of C goes from 2 to 1; with the old one the next save would
    // match it to the wrong sound.
    document.SoundOfEntry.clear();
    for (std::size_t i = 0; i < Playlist.Entries.size(); ++i)
        document.SoundOfEntry[Playlist.Entries[i].Id] = static_cast<int>(i);
    SoundSet = std::move(document);
    ShowSetState();
    return true;
}

// Answers whether the set is in its file now; false makes AskAboutUnsavedSet and StartSetBuild
// stop. A set without a path goes through the file choice first.
bool TForm1::SaveSetClick() {
    EnsureSet();
    if (SoundSet->Path.empty()) return SaveSetAsClick();
    return WriteSetFile(SoundSet->Path);
}

bool TForm1::SaveSetAsClick() {
    EnsureSet();
    const QString start = SoundSet->Path.empty() ? FileListFolder() : Q(SoundSet->Path);
    const std::optional<QString> path = Services.PickSetFile(this, true, start);
    return path && WriteSetFile(S(*path));
}

// The playlist entries are left in the window; what goes is the set, and with it the entries' own
// options. The window then gets back the settings it had before a set was open.
void TForm1::CloseSetClick() {
    if (!SoundSet || SetBuilder->IsRunning() || !AskAboutUnsavedSet()) return;
    SoundSet.reset();
    if (WindowOwnSettings) {
        Settings = *WindowOwnSettings;
        WindowOwnSettings.reset();
        PushSettingsToControls();
        SettingsChanged();
    }
    ShowSetState();
}


// Checks the set before and after the change and reports the difference: with one mistake before
// and that one plus a second after, the text names the second. An empty text lets the change
// through.
QString TForm1::MistakesOfChange(const TSetDocument& changed) const {
    // Only what the change brings in: a mistake the set had before is not
    // the dialog's to refuse.
    return MistakesText(
        NewSetMistakes(WindowSetMistakes(*SoundSet, Playlist, Settings), WindowSetMistakes(changed, Playlist, Settings)));
}

void TForm1::SetPropertiesClick() {
    EnsureSet();
    TSetPropertiesDialog dialog(SoundSet->Head, this);
    // The same dialog object is shown again after a refusal, so what was typed is still there to
    // mend. The change is tried on a copy, and Cancel leaves the set's fields alone.
    while (Services.ExecDialog(dialog) == QDialog::Accepted) {
        QString problem;
        if (const std::optional<TSoundSet> head = dialog.Head(SoundSet->Head, &problem)) {
            TSetDocument changed = *SoundSet;
            changed.Head = *head;
            problem = MistakesOfChange(changed);
            if (problem.isEmpty()) {
                SoundSet = std::move(changed);
                break;
            }
        }
        Services.ShowMessage(this, problem);
    }
    ShowSetState();
}

void TForm1::SoundSettingsClick() {
    const QList<QTreeWidgetItem*> items = ListView1->selectedItems();
    if (items.isEmpty()) return;
    EnsureSet();
    // With several sounds selected the dialog opens with the options of the first. OK then gives
    // the values of its controls to all of them, also where they differed before.
    const std::uint64_t first = ItemId(items.first());
    const TSetEntryOwn before = SoundSet->Own.count(first) ? SoundSet->Own.at(first) : TSetEntryOwn{};
    const QString name = Q(before.Name);
    TSoundSettingsDialog dialog(before.Options, items.size() == 1 ? &name : nullptr, this);
    while (Services.ExecDialog(dialog) == QDialog::Accepted) {
        TSetDocument changed = *SoundSet;
        for (QTreeWidgetItem* item : items) {
            // This makes an empty record for an entry without one, and the check at the end of the
            // loop drops it again if it stayed empty, so that ShowSetState does not mark the
            // entry. The reference own is dead after that erase.
            TSetEntryOwn& own = changed.Own[ItemId(item)];
            own.Options = dialog.Options(own.Options);
            if (items.size() == 1) own.Name = S(dialog.Name());
            if (own.Name.empty() && own.Options == TSoundOptions{}) changed.Own.erase(ItemId(item));
        }
        const QString problem = MistakesOfChange(changed);
        if (problem.isEmpty()) {
            SoundSet = std::move(changed);
            // The names and the panel are the build's for that entry.
            Guarded([this] { DeriveNamesFor(CurrentEntryItem()); });
            ListeningControl->Refresh();
            break;
        }
        Services.ShowMessage(this, problem);
    }
    ShowSetState();
}

// Brings the title, the actions, the destination group and the names in the list in line with the
// set, and changes nothing in the set itself. The handlers call it after a change, since the star
// and the italics do not follow by themselves.
void TForm1::ShowSetState() {
    QString title = QString::fromUtf8(kWindowCaption);
    if (SoundSet) title += QStringLiteral(" - ") + SetDisplayName() + (SetModified() ? QStringLiteral("*") : QString());
    setWindowTitle(title);
    for (QAction* action : {SaveSetAction, SaveSetAsAction, CloseSetAction})
        if (action) action->setEnabled(SoundSet.has_value());
    // A set writes into its own output folder, not the window's destination.
    if (auto* destination = findChild<QGroupBox*>(QStringLiteral("GroupBox2"))) {
        destination->setEnabled(!SoundSet);
        destination->setToolTip(SoundSet ? QStringLiteral("The set's sounds go to its output folder \"%1\" (File, Set Properties)")
                                               .arg(Q(SoundSet->Head.OutputDir))
                                         : QString());
    }
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        const bool own = SoundSet && SoundSet->Own.count(ItemId(item));
        QFont font = item->font(kColumnName);
        font.setItalic(own);
        item->setFont(kColumnName, font);
        item->setToolTip(kColumnName, own ? item->text(kColumnName) +
                                                QStringLiteral("\nSettings of its own (File, Sound Settings)")
                                          : item->text(kColumnName));
    }
    ShowAllEntryFigures(); // sizes follow each entry's own settings
}

// Estimates the bank's size for display, with true beside the text when it is over budget. Without
// a set the figure is empty, and if the set has problems the first of them takes the place of the
// size.
TForm1::TSetBankFigure TForm1::SetBankFigure() const {
    if (!SoundSet) return {};
    const TSetParse parse = WindowSet(*SoundSet, Playlist, Settings);
    if (!parse.Problems.empty())
        return {QStringLiteral("Bank: %1").arg(Q(parse.Problems.front().Text)), false};
    // The bank as the build lays it out: each sound at an aligned start.
    const std::uint64_t align = std::max<std::uint64_t>(parse.Set.Align, 1);
    std::uint64_t total = 0;
    bool atMost = false;
    for (const TPlaylistEntry& entry : Playlist.Entries) {
        const std::optional<TSizeEstimate> size = EntryBinarySize(entry.Id);
        if (!size) continue;
        // Rounds the end of the last sound up to the next aligned start, then adds this one: with
        // an alignment of 256, 1000 bytes so far and a sound of 300, it starts at 1024 and the
        // total is 1324. Nothing is padded after the last sound.
        total = (total + align - 1) / align * align + size->Bytes;
        // One size that is an upper bound makes the whole sum an upper bound.
        atMost = atMost || size->AtMost;
    }
    const QLocale c = QLocale::c();
    QString text = QStringLiteral("Bank %1%2 B").arg(atMost ? QStringLiteral("\u2264 ") : QString(),
                                                  c.toString(static_cast<qulonglong>(total)));
    const bool over = parse.Set.Budget && total > *parse.Set.Budget;
    if (parse.Set.Budget) text += QStringLiteral(" of %1 B").arg(c.toString(static_cast<qulonglong>(*parse.Set.Budget)));
    return {text, over};
}

void TForm1::StartSetBuild() {
    // What is built is the set file, as on the command line: save first.
    if ((SetModified() || SoundSet->Path.empty()) && !SaveSetClick()) return;
    const std::string file = SoundSet->Path;
    const TSetParse parse = LoadSoundSet(file);
    std::vector<TSetProblem> problems = parse.Problems;
    TSetPlan plan;
    if (problems.empty()) {
        plan = PlanSoundSet(parse.Set);
        problems = plan.Problems;
    }
    if (!problems.empty()) {
        QStringList lines;
        for (const TSetProblem& problem : problems) lines << Q(SetProblemLine(file, problem));
        Services.ShowMessage(this, lines.join(QLatin1Char('\n')));
        return;
    }
    // The builder speaks of sounds by number. The saved file lists them in playlist order, so
    // number i finds its entry's id here and its output path in SetBuildPaths. The paths have to
    // be taken before plan is moved into the builder at the end.
    SetBuildIds.clear();
    for (const TPlaylistEntry& entry : Playlist.Entries) SetBuildIds.push_back(entry.Id);
    SetBuildPaths.clear();
    for (const TSoundPlan& sound : plan.Sounds) SetBuildPaths.push_back(sound.Job.BinaryPath());
    SetBuildHead = parse.Set;
    SetBuildErrors.clear();
    EntryStatuses.clear();
    Button2->setEnabled(false);
    StopButton->setEnabled(true);
    CGauge1->SetProgress(0);
    StatusPanel3->setText(Q(SetBuildingLine(SetDisplayName().toStdString())));
    ListeningControl->SetPaused(true); // the build has the processor
    SetBuilder->Start(parse.Set, std::move(plan));
}

void TForm1::SetSoundDone(int sound, const QStringList& errors) {
    if (sound < 0 || static_cast<std::size_t>(sound) >= SetBuildIds.size()) return;
    TEntryStatus status;
    status.State = errors.isEmpty() ? TEntryState::Converted : TEntryState::Failed;
    status.Text = errors.isEmpty() ? "converted" : "failed";
    status.Tooltip = S(errors.join(QLatin1Char('\n')));
    std::error_code error;
    if (errors.isEmpty()) status.OutputBytes = std::filesystem::file_size(PathFromUtf8(SetBuildPaths[sound]), error);
    EntryStatuses[SetBuildIds[sound]] = status;
    // Gathered for the one message at the end of the build, so that a failed sound does not bring
    // up a dialog while others are still being made.
    SetBuildErrors << errors;
    ShowEntryStatuses();
}

void TForm1::SetBuildFinished() {
    const TSetBuildOutcome& outcome = SetBuilder->Outcome();
    // The sounds the build did not report were up to date, or not reached when it stopped.
    for (std::size_t i = 0; i < SetBuildIds.size(); ++i) {
        // A status found here came from SetSoundDone and is kept. If 2 of 5 sounds were reported
        // before a stop, the other 3 are put to WasUpToDate, which tells those that needed no work
        // from those not reached.
        if (EntryStatuses.count(SetBuildIds[i])) continue;
        TEntryStatus status;
        // A sound the build did not have to make was up to date, stopped or not.
        const bool upToDate = !outcome.Cancelled || SetBuilder->WasUpToDate(i);
        status.State = upToDate ? TEntryState::Converted : TEntryState::Stopped;
        status.Text = upToDate ? "up to date" : "stopped";
        std::error_code error;
        if (upToDate) status.OutputBytes = std::filesystem::file_size(PathFromUtf8(SetBuildPaths[i]), error);
        EntryStatuses[SetBuildIds[i]] = status;
    }
    ShowEntryStatuses();
    CGauge1->SetProgress(outcome.Succeeded() ? 100 : 0);
    QStringList report = SetBuildErrors;
    for (const std::string& line : outcome.Problems) report << Q(line);
    for (const std::string& line : outcome.Bank.Failures) report << Q(line);
    if (outcome.Bank.OverBudget) report << Q(OverBudgetMessage(SetBuildHead, outcome.Bank));
    StatusPanel3->setText(outcome.Cancelled ? QString::fromUtf8(kSetBuildStoppedLine)
                                            : Q(SetBuildSummary(SetBuildHead, outcome)));
    Button2->setEnabled(true);
    StopButton->setEnabled(false);
    ListeningControl->SetPaused(false);
    if (!report.isEmpty()) Services.ShowMessage(this, report.join(QLatin1Char('\n')));
}

// The entry's own options win over the window's settings: an entry that leaves the mode open gets
// the window's mode, while its own rate of 8000 Hz stays. An entry with nothing of its own gets
// the window's settings unchanged.
TConversionSettings TForm1::EntrySettings(std::uint64_t id) const {
    if (!SoundSet) return Settings;
    const auto own = SoundSet->Own.find(id);
    if (own == SoundSet->Own.end()) return Settings;
    // As the build will convert it: the window's settings as the set's
    // defaults, under the entry's own.
    TSoundSet set = SoundSet->Head;
    set.Defaults = OptionsOfSettings(Settings);
    set.Syntax = Settings.ListingSyntax;
    TSetSound sound;
    sound.Options = own->second.Options;
    TConversionSettings settings = SoundSettings(set, sound);
    // These two are taken from the window as they stand, whatever SoundSettings made of them from
    // the set.
    settings.DestinationFolder = Settings.DestinationFolder;
    settings.FollowSourceFolder = Settings.FollowSourceFolder;
    return settings;
}
