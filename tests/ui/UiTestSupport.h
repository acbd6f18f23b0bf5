#pragma once
// Helpers shared by the window's Qt Test programs (header only: every .cpp in
// this folder is a program of its own).
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "ui/Controls.h"
#include "ui/Main.h"
#include "ui/PieGauge.h"
#include "ui/RunController.h"
#include "ui/WindowServices.h"

// Records what the window hands to the desktop instead of showing it.
class TRecordingServices : public TWindowServices {
public:
    void ShowMessage(QWidget*, const QString& text) override { Messages << text; }
    void ShowError(QWidget*, const QString& text) override { Errors << text; }
    bool AskToGoOn(QWidget*, const QString& text) override {
        Questions << text;
        return GoOnAnswer;
    }
    std::optional<QString> PickFolder(QWidget*, const QString& startFolder) override {
        PickerStarts << startFolder;
        return PickerAnswer;
    }
    int ExecDialog(QDialog& dialog) override {
        Dialogs << dialog.objectName();
        if (DialogAccepts && (*DialogAccepts)-- <= 0) return QDialog::Rejected;
        if (FillDialog) FillDialog(dialog);
        return QDialog::Accepted;
    }
    void OpenUrl(QWidget*, const QUrl& url) override { Urls << url.toString(); }
    std::optional<QString> PickSetFile(QWidget*, bool forSaving, const QString&) override {
        SetPickers << (forSaving ? QStringLiteral("save") : QStringLiteral("open"));
        return SetFileAnswer;
    }
    TUnsavedAnswer AskUnsaved(QWidget*, const QString& setName) override {
        UnsavedAsked << setName;
        return UnsavedAnswer;
    }

    QStringList Messages, Errors, Questions, PickerStarts, Dialogs, Urls, SetPickers, UnsavedAsked;
    bool GoOnAnswer = true;
    std::optional<QString> PickerAnswer; // nothing: the picker is cancelled
    std::optional<QString> SetFileAnswer; // nothing: the set file picker is cancelled
    TUnsavedAnswer UnsavedAnswer = TUnsavedAnswer::Cancel;
    std::function<void(QDialog&)> FillDialog; // sets a dialog's controls as a user would
    std::optional<int> DialogAccepts; // how many dialogs are accepted before one is cancelled; nothing: all
};

// A short mono 16-bit wave file.
inline void WriteTestWave(const std::string& path, int samples = 64) {
    std::vector<std::int16_t> data;
    data.reserve(static_cast<std::size_t>(samples));
    for (std::int64_t i = 0; i < samples; ++i) data.push_back(static_cast<std::int16_t>((i * 977) % 20000 - 10000));
    WriteBytes(path, MakeWave16(1, 8000, data));
}

// Clicks "Start" and lets the window work until the run has ended.
inline bool StartAndWait(TForm1& form, int timeoutMs = 30000) {
    QSignalSpy finished(&form.RunControl(), &TRunController::RunFinished);
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    return !finished.isEmpty() || finished.wait(timeoutMs);
}

inline std::unique_ptr<TForm1> ShownForm(TRecordingServices& services) {
    auto form = std::make_unique<TForm1>(services);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
    return form;
}

// Points the explorer at a folder and waits until its file list shows count files.
inline bool ShowFolderAndWait(TForm1& form, const TTempDir& dir, int count) {
    form.ShowFolder(QString::fromStdString(dir.Folder()));
    const bool listed =
        QTest::qWaitFor([&] { return form.FileModel()->rowCount(form.FileListBox1->rootIndex()) == count; }, 20000);
    QTest::qWait(50); // the model sorts new rows on its next turn
    return listed;
}

inline QModelIndex FileIndex(TForm1& form, const std::string& name) {
    const QModelIndex root = form.FileListBox1->rootIndex();
    for (int row = 0; row < form.FileModel()->rowCount(root); ++row) {
        const QModelIndex index = form.FileModel()->index(row, 0, root);
        if (form.FileModel()->fileName(index) == QString::fromStdString(name)) return index;
    }
    return QModelIndex();
}

// Selects the named files in the file list; the last one gets the focus.
inline void SelectFiles(TForm1& form, const std::vector<std::string>& names) {
    auto* selection = form.FileListBox1->selectionModel();
    selection->clearSelection();
    for (const std::string& name : names) {
        const QModelIndex index = FileIndex(form, name);
        selection->select(index, QItemSelectionModel::Select);
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

inline void DoubleClickFile(TForm1& form, const std::string& name) {
    const QModelIndex index = FileIndex(form, name);
    form.FileListBox1->scrollTo(index);
    const QPoint at = form.FileListBox1->visualRect(index).center();
    QTest::mouseClick(form.FileListBox1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(form.FileListBox1->viewport(), Qt::LeftButton, {}, at);
}

inline QStringList PlaylistNames(const TForm1& form) {
    QStringList names;
    for (const TPlaylistEntry& entry : form.CurrentPlaylist().Entries)
        names << QString::fromStdString(entry.SourceName);
    return names;
}

// The names shown in ListView1, top to bottom.
inline QStringList ShownNames(const TForm1& form) {
    QStringList names;
    for (int i = 0; i < form.ListView1->topLevelItemCount(); ++i) names << form.ListView1->topLevelItem(i)->text(1);
    return names;
}

inline QString SelectedName(const TForm1& form) {
    const auto items = form.ListView1->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text(1);
}

inline void ClickTab(TForm1& form, int tab) {
    QTabBar* bar = form.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
}

inline void ClickListBoxItem(TForm1& form, const QString& text) {
    const auto items = form.ListBox1->findItems(text, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    const QPoint at = form.ListBox1->visualItemRect(items.first()).center();
    QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, at);
}

// The format list's indexes and the mode buttons' ids, in the window's order.
inline constexpr int kFormatPcm = static_cast<int>(TOutputFormat::Pcm);
inline constexpr int kFormatAdpcm = static_cast<int>(TOutputFormat::Adpcm);
inline constexpr int kModeFast = static_cast<int>(TCodingMode::Fast);
inline constexpr int kModeNormal = static_cast<int>(TCodingMode::Normal);
inline constexpr int kModeBest = static_cast<int>(TCodingMode::Best);

// Picks an item of ComboBox1 the way a user does, with the arrow keys.
inline void PickFormat(TForm1& form, int index) {
    form.ComboBox1->setFocus();
    while (form.ComboBox1->currentIndex() < index) QTest::keyClick(form.ComboBox1, Qt::Key_Down);
    while (form.ComboBox1->currentIndex() > index) QTest::keyClick(form.ComboBox1, Qt::Key_Up);
}

// Picks the same item again (a format switch without a change of index).
inline void RepickFormat(TForm1& form) { emit form.ComboBox1->activated(form.ComboBox1->currentIndex()); }

// A radio button reacts to clicks on its circle and caption only.
inline void ClickRadio(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

inline QColor BaseColour(const QWidget* widget) { return widget->palette().color(QPalette::Base); }
