#pragma once
#include <QMainWindow>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>
#include <string>

#include "core/ConversionHost.h"
#include "core/ConversionJob.h"
#include "core/ConversionSettings.h"
#include "core/Playlist.h"
#include "core/EntryFigures.h"
#include "core/SetDocument.h"
#include "core/SoundSet.h"
#include "ui/EntryResults.h"
#include "ui/ErrorDisplay.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSettings;
class QShortcut;
class QSplitter;
class QStatusBar;
class QTimer;
class QTreeView;
class QTreeWidgetItem;
class QWidget;
class TAboutDialog;
class TCGauge;
class TFileIcons;
class TFileListBox;
class TListeningController;
struct TListeningRequest;
class TListeningPanel;
class TPreparationGroup;
class TPageControl;
class TPlaylistView;
class TPressListBox;
class TRunController;
class TSetBuildController;
class TWindowServices;

// The main window: the explorer, the conversion settings, the playlist, the
// status bar and "Start". The settings live in a TConversionSettings that
// follows the controls at once; whatever the conversion logic writes into it
// is pushed back to the controls. The playlist rows are a TPlaylist whose
// entries ListView1 shows, one item per entry, linked by the entry's Id.
class TForm1 : public QMainWindow, public TConversionHost {
    Q_OBJECT
public:
    explicit TForm1(TWindowServices& services, QWidget* parent = nullptr);
    ~TForm1() override;

    // Event handlers.
    void FormCreate();
    void ComboBox1Select();
    void ListBox1MouseDown();
    void Predict_LevelClick();
    void File2DisableClick();
    void File3DisableClick();
    void Button1Click();
    void Edit2KeyPress();
    void PageControl1MouseDown();
    void ListView1MouseDown();
    void About2Click();
    void Button2Click();
    void StopButtonClick();
    void FileListBox1DblClick();
    bool ListView1DragOver(QObject* sender, QObject* source);
    void FileListBox1DragDrop(QObject* sender, QObject* source);
    void ListView1SelectItem(QTreeWidgetItem* item, bool selected);
    // True when the key was taken (Delete, the space bar).
    bool ListView1KeyDown(int key);

    // TConversionHost.
    void ShowMessage(const std::string& text) override;
    void SetProgress(int percent) override;
    void SelectEntry(const TPlaylistEntry& entry) override;
    void MarkEntrySelected(const TPlaylistEntry& entry) override;
    void ProcessPendingMessages() override;
    void ShowDescription(const TSourceDescription& description) override;

    // Appends an entry, selects it (which runs the selection handling) and
    // checks it. Callers have tested the name already.
    void AddToPlaylist(const std::string& name, const std::string& path);
    // Adds files named on the command line ("Open with"), as a drop would:
    // sound files whose name is not in the list yet.
    void AddFiles(const QStringList& paths);
    // Points the explorer (drive, folder list, file list) at a folder.
    void ShowFolder(const QString& folder);
    // The full path of the file list's current file: the focused item when it
    // is selected; empty otherwise.
    std::string CurrentFilePath() const;
    // The file list's folder, as shown.
    QString FileListFolder() const;

    const TConversionSettings& CurrentSettings() const { return Settings; }
    // The output names the boxes show: the last planned entry's.
    const TOutputNames& ShownNames() const { return Names; }
    const TPlaylist& CurrentPlaylist() const { return Playlist; }
    TRunController& RunControl() const { return *Runner; }
    QTreeWidgetItem* ItemOfEntry(std::uint64_t id) const;
    TListeningController& Listening() const { return *ListeningControl; }
    // What the last run did to an entry; nothing before a run.
    const TEntryStatus* StatusOfEntry(std::uint64_t id) const;

    // Keeps the settings, the window's geometry and its splitters in store:
    // reads them now and writes them when the window closes.
    void KeepSettings(std::unique_ptr<QSettings> store);
    void SaveSettings();
    // A setting changed: it is written to the store shortly, so that a crash
    // or a killed session loses none of it.
    void SettingsChanged();

    // Sound sets: the File menu's handlers. Each returns false when the user
    // cancelled or the file could not be written or read.
    void NewSetClick();
    void OpenSetClick();
    bool OpenSetFile(const QString& path);
    bool SaveSetClick();
    bool SaveSetAsClick();
    void CloseSetClick();
    void SetPropertiesClick();   // the set's output folder, bank, alignment, budget
    void SoundSettingsClick();   // the selected entries' own options
    // The open set, or nothing when the playlist is not a set.
    const std::optional<TSetDocument>& OpenSet() const { return SoundSet; }
    // The window differs from the set file as last read or written.
    bool SetModified() const;
    TSetBuildController& SetBuildControl() const { return *SetBuilder; }

    // The playlist's columns.
    enum : int {
        kColumnCheck,
        kColumnName,
        kColumnPath,
        kColumnDuration,
        kColumnFormat,
        kColumnSize,
        kColumnStatus,
        kColumnSnr,
        kColumnCount
    };
    QFileSystemModel* FileModel() const { return FileSystem; }

    // Controls, under their component names.
    QAction* About2;
    QSplitter* Splitter4;
    TPageControl* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    TPageControl* PageControl2;
    QWidget* TabSheet3;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel1;
    QLabel* StatusPanel2;

    QComboBox* DriveComboBox1;
    QTreeView* DirectoryListBox1;
    QComboBox* FilterComboBox1;
    TFileListBox* FileListBox1;
    TPlaylistView* ListView1;

    QScrollArea* ScrollBox1;
    QWidget* ConversionPanel;
    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    TPressListBox* ListBox1;
    QGroupBox* Predict_Level;
    QButtonGroup* ModeButtons;
    QLineEdit* Edit2;
    QPushButton* Button1;
    QLabel* Label1;
    QLineEdit* Edit3;
    QLabel* Label5;
    QLineEdit* OutputFile3;
    QCheckBox* File3Disable;
    QLabel* Label2;
    QLabel* Label6;
    QLineEdit* OutputFile2;
    QCheckBox* File2Disable;
    TCGauge* CGauge1;
    QPushButton* Button2;
    QPushButton* StopButton; // ends a run
    QCheckBox* CArrayBox;    // a C header beside the listing
    QComboBox* ListingSyntaxBox; // the assembler the listing is written for
    QCheckBox* BesideSourceBox; // outputs into each source's folder (FollowSourceFolder)
    TPreparationGroup* PrepareGroup;
    QSplitter* PlaylistSplitter; // the playlist above the listening panel
    TListeningPanel* ListeningPanel1;
    QLabel* StatusPanel3; // the summary of the last run
    QLabel* RomTotal;     // the checked entries' binaries together
    QShortcut* PlayKey;   // Ctrl+Space: plays or stops the panel's lane
    QShortcut* StartKey = nullptr; // Alt+S where "Start" is not shown
    QAction* CheckAction;   // the playlist's menu, for the selected rows
    QAction* UncheckAction;
    QAction* DeleteAction;
    QAction* ClearAction;   // all rows
    TAboutDialog* AboutDialog;
    QAction* NewSetAction = nullptr;
    QAction* OpenSetAction = nullptr;
    QAction* SaveSetAction = nullptr;
    QAction* SaveSetAsAction = nullptr;
    QAction* SetPropertiesAction = nullptr;
    QAction* SoundSettingsAction = nullptr;
    QAction* CloseSetAction = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildExplorerPage();
    void BuildConversionPage();
    void BuildPlaylistPage();
    void ConnectSettings();
    void PushSettingsToControls();
    void SetFileListFolder(const QString& folder);
    void SetNameBoxEnabled(QLineEdit* box, bool enabled);
    // Greys out the listing's and C header's controls where nothing of them is written.
    void UpdateListingControls();
    QTreeWidgetItem* SelectedItem() const;
    QTreeWidgetItem* TopVisibleItem() const;
    QTreeWidgetItem* CurrentEntryItem() const;
    const TPlaylistEntry* EntryOfItem(QTreeWidgetItem* item) const;
    void DeriveNamesFor(QTreeWidgetItem* item);
    void OnSelectionChanged();
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void BuildListeningPanel();
    TListeningRequest ListeningRequest() const;
    void ShowEntryFigures(QTreeWidgetItem* item);
    void ShowAllEntryFigures();
    void ShowRomTotal();
    void ShowRunStatuses();
    void ShowEntryStatuses();
    // The last run's or build's statuses no longer hold (the settings
    // changed); with the summary, the status bar's texts go too.
    void ForgetRunStatuses(bool summary);
    void BuildFileMenu();
    QString SetDisplayName() const;
    // Opens a new set when none is open.
    void EnsureSet();
    // False when the user cancelled; saves when asked to.
    bool AskAboutUnsavedSet();
    void ReplacePlaylist(const TPlaylist& entries, const std::map<std::uint64_t, TSetEntryOwn>& own);
    bool WriteSetFile(const std::string& path);
    // What the set file's reader or the build would refuse in the changed
    // document that they take in the open one; empty when nothing.
    QString MistakesOfChange(const TSetDocument& changed) const;
    // Title, menu states, own-settings marks and the bank's figure.
    void ShowSetState();
    struct TSetBankFigure {
        QString Text; // empty without a set
        bool Over = false;
    };
    TSetBankFigure SetBankFigure() const;
    // The settings an entry is converted with: its own options over the
    // window's when a set gives it some.
    TConversionSettings EntrySettings(std::uint64_t id) const;
    // What an entry's binary takes: written by the last run or build, else estimated.
    std::optional<TSizeEstimate> EntryBinarySize(std::uint64_t id) const;
    void StartSetBuild();
    void SetSoundDone(int sound, const QStringList& errors);
    void SetBuildFinished();
    void BeginTally();
    void RestoreStoredSettings();
    // Names the checked entries that would write outputs of the same names
    // and asks whether to go on; true when none do or the user goes on.
    bool SharedOutputsAccepted();
    void RemoveEntries(const QList<QTreeWidgetItem*>& items);
    void CheckSelected(bool checked);
    void MoveSelectedTo(QPoint at);
    void UpdateFileFilter();
    void ScrollToCurrentFolder();
    template <class F> void Guarded(F&& handler) {
        try {
            handler();
        } catch (...) {
            ShowEscapedException(Services, this, std::current_exception());
        }
    }

    TWindowServices& Services;
    std::unique_ptr<TFileIcons> Icons; // outlives the file-system models
    TConversionSettings Settings;
    TOutputNames Names; // shown in the name boxes and, while following, the folder box
    TPlaylist Playlist;
    TRunController* Runner;
    QSplitter* ExplorerSplitter;
    bool Shown = false;
    QFileSystemModel* FolderSystem;
    QFileSystemModel* FileSystem;
    std::uint64_t SelectedId = 0; // entry of the selected row, 0 for none
    bool Pushing = false;         // settings are being written to the controls
    bool RemovingRow = false;     // a row is being deleted
    std::uint64_t SelectingId = 0; // the selected entry being planned, 0 for none
    bool QuietSelection = false;  // its troubles are said elsewhere
    // What was said of each selected entry outside runs: said once, as the
    // panel goes on saying it.
    std::set<std::pair<std::uint64_t, std::string>> SaidOfEntry;
    std::uint64_t DescribedId = 0; // the entry the status bar describes
    TListeningController* ListeningControl = nullptr;
    std::map<std::uint64_t, TEntryFigures> EntryFigures; // read when the entry was added
    std::map<std::uint64_t, TEntryStatus> EntryStatuses; // of the last run
    TRunTally Tally;
    std::unique_ptr<QSettings> Store;
    QTimer* SaveSoon = nullptr;
    std::optional<TSetDocument> SoundSet;
    // The window's own settings while a set's defaults stand in them: kept in
    // store, and back when the set is closed.
    std::optional<TConversionSettings> WindowOwnSettings;
    // The preview chosen under "ADPCM Files" while "PCM File" has none.
    std::optional<bool> PreviewUnderAdpcm;
    bool PreparationWasOn = false; // as the file filter last saw it
    TSetBuildController* SetBuilder = nullptr;
    std::vector<std::uint64_t> SetBuildIds;  // entry of each sound of the build going on
    std::vector<std::string> SetBuildPaths;  // each sound's binary
    TSoundSet SetBuildHead;
    QStringList SetBuildErrors;
};
