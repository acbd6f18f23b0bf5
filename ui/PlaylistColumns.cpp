// The playlist's figures: before a run, each entry's duration, format and the
// size of its binary; after a run, what happened to it.
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTreeWidget>
#include <cmath>

#include "ui/Controls.h"
#include "ui/Main.h"
#include "ui/MainSupport.h"

namespace {

// The C locale keeps the spelling the same whatever language the system uses: 512 becomes "512 B".
QString Bytes(std::uint64_t bytes) {
    return QLocale::c().toString(static_cast<qulonglong>(bytes)) + QStringLiteral(" B");
}

} // namespace

// Fills one row from the figures stored under its Id and from the last run's status, if there is
// one. It touches nothing but the item, so AddToPlaylist can call it before the row is in the
// list. A null item, or an Id without stored figures, leaves the row as it is.
void TForm1::ShowEntryFigures(QTreeWidgetItem* item) {
    const std::uint64_t id = ItemId(item);
    const auto at = EntryFigures.find(id);
    if (!item || at == EntryFigures.end()) return;
    const TEntryFigures& figures = at->second;
    // A file only the preparation reads, while it is off.
    const bool needsPreparation = !Settings.Preparation.Enabled && !IsAcceptedSourceFile(S(item->text(1)), false);
    // A run's status takes precedence over this mark, so an entry that has one keeps its text.
    if (needsPreparation && !EntryStatuses.count(id)) {
        item->setText(kColumnStatus, QStringLiteral("needs preparation"));
        item->setToolTip(kColumnStatus, QStringLiteral("Tick \"Preparation\" on the Conversion page to read this file"));
    } else if (item->text(kColumnStatus) == QLatin1String("needs preparation")) {
        // Comparing with the mark's own text means that just the mark is wiped once preparation is
        // on, not a status written by a run.
        item->setText(kColumnStatus, QString());
        item->setToolTip(kColumnStatus, QString());
    }
    item->setText(kColumnDuration, Q(FormatDuration(figures)));
    item->setText(kColumnFormat, Q(figures.FormatText));
    item->setTextAlignment(kColumnSize, Qt::AlignRight | Qt::AlignVCenter);
    // A run's figure stands until the settings change; then the estimate again.
    if (const auto status = EntryStatuses.find(id); status != EntryStatuses.end() && status->second.OutputBytes) {
        // An OutputBytes of zero counts as no figure, so such an entry falls through to the
        // estimate below.
        item->setText(kColumnSize, Bytes(status->second.OutputBytes));
        item->setToolTip(kColumnSize, QStringLiteral("Size of the binary written by the last run"));
        return;
    }
    const std::optional<TSizeEstimate> estimate = EstimateBinarySize(figures, EntrySettings(id));
    // Without an estimate the cell is emptied, as a size from earlier settings could still stand
    // there.
    if (!estimate) {
        item->setText(kColumnSize, QString());
        item->setToolTip(kColumnSize, QString());
        return;
    }
    // An upper bound is marked in the cell itself: 512 bytes at most reads "≤ 512 B", an exact 512
    // reads "512 B".
    item->setText(kColumnSize, (estimate->AtMost ? QStringLiteral("\u2264 ") : QString()) + Bytes(estimate->Bytes));
    item->setToolTip(kColumnSize, estimate->AtMost ? QStringLiteral("At most this many bytes: the end of the stream "
                                                                    "depends on where the coder ends")
                                                   : QStringLiteral("Size of the binary for the current settings"));
}

// Row sizes and the total both depend on the settings and the run's statuses, so they are
// refreshed together.
void TForm1::ShowAllEntryFigures() {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) ShowEntryFigures(ListView1->topLevelItem(i));
    ShowRomTotal();
}

// Prefers the run's figure to the estimate in the same way as ShowEntryFigures, so that the total
// agrees with the Size column. Empty when the entry has no stored figures or they allow no
// estimate.
std::optional<TSizeEstimate> TForm1::EntryBinarySize(std::uint64_t id) const {
    // What the last run wrote while it holds, else the estimate.
    if (const auto status = EntryStatuses.find(id); status != EntryStatuses.end() && status->second.OutputBytes)
        return TSizeEstimate{status->second.OutputBytes, false};
    const auto figures = EntryFigures.find(id);
    if (figures == EntryFigures.end()) return std::nullopt;
    return EstimateBinarySize(figures->second, EntrySettings(id));
}

void TForm1::ShowRomTotal() {
    // With a set open, its bank (every sound, aligned) against its budget, red when over.
    const TSetBankFigure bank = SetBankFigure();
    // The empty style sheet takes the red away again once the bank fits or the set is closed.
    RomTotal->setStyleSheet(bank.Over ? QStringLiteral("color: #b00000") : QString());
    if (SoundSet) {
        RomTotal->setText(bank.Text);
        return;
    }
    // One upper bound makes the whole sum an upper bound: 300 bytes exact and 200 at most give
    // "ROM ≤ 500 B". An entry without a size adds nothing but still counts as checked, and with no
    // entry checked the label stays empty.
    std::uint64_t total = 0;
    bool atMost = false;
    int checked = 0;
    for (const TPlaylistEntry& entry : Playlist.Entries) {
        if (!entry.Checked) continue;
        ++checked;
        const std::optional<TSizeEstimate> size = EntryBinarySize(entry.Id);
        if (!size) continue;
        total += size->Bytes;
        atMost = atMost || size->AtMost;
    }
    RomTotal->setText(checked == 0 ? QString()
                                   : QStringLiteral("ROM %1%2").arg(atMost ? QStringLiteral("\u2264 ") : QString(),
                                                                   Bytes(total)));
}

// The pointer leads into EntryStatuses. It holds until that entry's status is erased or the map is
// cleared or replaced, as BeginTally, ShowRunStatuses, ForgetRunStatuses and RemoveEntries do, so
// it should not be kept.
const TEntryStatus* TForm1::StatusOfEntry(std::uint64_t id) const {
    const auto at = EntryStatuses.find(id);
    return at == EntryStatuses.end() ? nullptr : &at->second;
}

// Hands the tally the entries in list order, with entries and names running in parallel, then
// wipes what the previous run left in the rows and the summary panel.
void TForm1::BeginTally() {
    std::vector<std::pair<std::uint64_t, bool>> entries;
    std::vector<std::string> names;
    for (const TPlaylistEntry& entry : Playlist.Entries) {
        entries.emplace_back(entry.Id, entry.Checked);
        names.push_back(entry.SourceName);
    }
    Tally.Begin(entries, names);
    EntryStatuses.clear();
    StatusPanel3->clear();
    StatusPanel3->setToolTip(QString());
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        item->setText(kColumnStatus, QString());
        item->setToolTip(kColumnStatus, QString());
        item->setText(kColumnSnr, QString());
    }
    // Comes after the statuses are cleared, so the sizes return to estimates, and after the loop,
    // which also wiped the "needs preparation" marks that this call puts back.
    ShowAllEntryFigures();
}

void TForm1::ShowRunStatuses() {
    // EntryStatuses has to be filled before the rows are shown, as their texts, sizes and the
    // total are read from it.
    EntryStatuses = Tally.Finish();
    Tally.End();
    ShowEntryStatuses();
    if (!EntryStatuses.empty()) StatusPanel3->setText(Q(RunSummary(EntryStatuses)));
    QString warnings; // the summary's tooltip: what the warned entries lost
    // Gives one line per warning, in the order of the entries' Ids. Without warnings the string
    // stays empty, which removes the former tooltip.
    for (const auto& [id, status] : EntryStatuses)
        for (const std::string& warning : status.Warnings) warnings += (warnings.isEmpty() ? "" : "\n") + Q(warning);
    StatusPanel3->setToolTip(warnings);
}

void TForm1::ForgetRunStatuses(bool summary) {
    if (summary) {
        for (QLabel* panel : {StatusPanel1, StatusPanel2, StatusPanel3}) {
            panel->clear();
            panel->setToolTip(QString());
        }
        // The description went with the panels, so no entry is described any more.
        DescribedId = 0;
    }
    // The panels above are cleared even when no status is held; the rows need work just when there
    // is one.
    if (EntryStatuses.empty()) return;
    for (const auto& [id, status] : EntryStatuses) {
        QTreeWidgetItem* item = ItemOfEntry(id);
        if (!item) continue;
        item->setText(kColumnStatus, QString());
        item->setToolTip(kColumnStatus, QString());
        item->setText(kColumnSnr, QString());
    }
    // Must precede the refresh, which would otherwise show the run's binary sizes again.
    EntryStatuses.clear();
    ShowAllEntryFigures();
}

void TForm1::ShowEntryStatuses() {
    for (const auto& [id, status] : EntryStatuses) {
        QTreeWidgetItem* item = ItemOfEntry(id);
        if (!item) continue;
        item->setText(kColumnStatus, Q(status.Text));
        item->setToolTip(kColumnStatus, Q(status.Tooltip));
        // The first match decides: a converted entry with a warning is amber, not green, and a
        // failed one is red whatever its warnings. The remaining states get the palette's disabled
        // text colour.
        const QColor colour = status.State == TEntryState::Failed        ? QColor(176, 0, 0)
                              : !status.Warnings.empty()                 ? QColor(170, 85, 0)
                              : status.State == TEntryState::Converted ? QColor(0, 110, 0)
                                                                         : palette().color(QPalette::Disabled, QPalette::Text);
        item->setForeground(kColumnStatus, colour);
        // Stays empty without statistics, which also clears an older figure. An infinite ratio
        // means there was no noise at all and reads "exact"; 42.456 reads "42.46 dB".
        QString snr;
        if (status.Stats)
            snr = std::isinf(status.Stats->SignalToNoiseDb)
                      ? QStringLiteral("exact")
                      : QString::number(status.Stats->SignalToNoiseDb, 'f', 2) + QStringLiteral(" dB");
        item->setText(kColumnSnr, snr);
        item->setTextAlignment(kColumnSnr, Qt::AlignRight | Qt::AlignVCenter);
        // Brings in the written size, now that the entry's status is known.
        ShowEntryFigures(item);
    }
    ShowRomTotal();
}
