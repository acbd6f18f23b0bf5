// The explorer and the playlist: adding by double-click and by drop, the drag
// decision, the Delete key, check boxes and the selection reaction.
#include <QDropEvent>
#include <QLocale>
#include <QHeaderView>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <stdexcept>

#include "UiTestSupport.h"
#if __has_include(<sndfile.h>)
#include <sndfile.h>
#endif

// Drives the main window's explorer and playlist the way a user would and compares the playlist's
// entries with the rows on screen, the selected row and the texts that follow the selection. Most
// tests write small wave files to a temporary folder, open a window on it through FormWithFiles
// and then click, press keys or call the handlers directly. The explorer lists files in the
// background, so a test has to wait for a row before using it. Messages the window would show are
// collected in Services, where a test can check that there were none or just the expected one.
// Window, folder and services are renewed for each test function and data row.
class TestPlaylist : public QObject {
    Q_OBJECT

private:
    // Handed to the window when it is made; declared before Form, so that it also outlives the
    // window when the members are destroyed.
    TRecordingServices Services;
    std::unique_ptr<TForm1> Form;
    std::unique_ptr<TTempDir> Dir;

    // A shown window whose explorer lists the given files of a fresh folder.
    TForm1& FormWithFiles(const std::vector<std::string>& names) {
        // The files come first, so that they are there when the folder is opened. The wait goes by
        // the number of names, so names should be limited to files the explorer's filter lets
        // through. The failure is thrown because QVERIFY leaves with a bare return, which a
        // function returning a reference cannot have.
        for (const std::string& name : names) WriteTestWave(Dir->File(name));
        Form = ShownForm(Services);
        if (!Form || !ShowFolderAndWait(*Form, *Dir, static_cast<int>(names.size())))
            throw std::runtime_error("the explorer did not list the test files");
        return *Form;
    }

private slots:
    // Qt Test calls this before each test function and data row. Services is assigned and not
    // recreated, so its address stays the same.
    void init() {
        Services = TRecordingServices();
        Dir = std::make_unique<TTempDir>();
    }
    // Runs after failed tests as well. The window goes first, while the folder it shows still
    // exists.
    void cleanup() {
        Form.reset();
        Dir.reset();
    }

    void fileListShowsWaveFilesOnly() {
        WriteBytes(Dir->File("notes.txt"), {1, 2, 3});
        // A folder whose name ends in .wav: the filter has to go by what the entry is and not by
        // its name alone.
        std::filesystem::create_directory(Dir->Path() / "sub.wav");
        TForm1& form = FormWithFiles({"b.wav", "A.WAV", "c.Wav"});
        QStringList shown;
        const QModelIndex root = form.FileListBox1->rootIndex();
        for (int row = 0; row < form.FileModel()->rowCount(root); ++row)
            shown << form.FileModel()->fileName(form.FileModel()->index(row, 0, root));
        // The files were written in the order b, A, c, so this also checks the sorting, and that
        // the filter takes the ending in any case.
        QCOMPARE(shown, (QStringList{"A.WAV", "b.wav", "c.Wav"}));
        QCOMPARE(form.FilterComboBox1->currentText(), QStringLiteral("Windows PCM"));
    }

    // Every readable format is offered in the filter, marked as needing the
    // preparation, whether it is ticked or not; a FLAC in the playlist is
    // described as what it is.
    void everyReadableFormatIsOffered() {
        TForm1& form = FormWithFiles({"a.wav"});
        QCOMPARE(form.FilterComboBox1->count(), 2);
        QVERIFY(form.FilterComboBox1->itemText(1).contains(QStringLiteral("need Preparation")));
#if __has_include(<sndfile.h>)
        {
            SF_INFO info{};
            info.samplerate = 22050;
            info.channels = 2;
            info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
            // libsndfile needs rate, channels and format filled in before a file is opened for
            // writing.
            SNDFILE* file = sf_open(Dir->File("loop.flac").c_str(), SFM_WRITE, &info);
            QVERIFY(file);
            // 2205 frames of two channels are 4410 values, a tenth of a second; sf_writef_short
            // counts frames, so it gets 2205.
            std::vector<short> frames(2 * 2205, 1000);
            sf_writef_short(file, frames.data(), 2205);
            sf_close(file);
        }
        // Preparation is off at this point, which is the case the filter's second entry has to
        // work in.
        QVERIFY(!form.CurrentSettings().Preparation.Enabled);
        // Setting the index from code does not send activated, which Qt reserves for a choice by
        // the user, so the signal is sent by hand.
        form.FilterComboBox1->setCurrentIndex(1);
        emit form.FilterComboBox1->activated(1);
        QVERIFY(QTest::qWaitFor([&] { return FileIndex(form, "loop.flac").isValid(); }, 10000));
        form.AddToPlaylist("loop.flac", Dir->File("loop.flac"));
        QCOMPARE(form.StatusPanel1->text(), QStringLiteral("File Type:FLAC"));
        QCOMPARE(form.StatusPanel2->text(), form.ListView1->currentItem()->text(TForm1::kColumnFormat));
        QVERIFY(form.StatusPanel2->text().contains(QStringLiteral("22050")));
#endif
        // A file of no format at all keeps the plain description.
        WriteBytes(Dir->File("noise.sam"), std::vector<std::uint8_t>(100, 7));
        // A hundred equal bytes hold no header to recognise, yet the entry is added and described.
        form.AddToPlaylist("noise.sam", Dir->File("noise.sam"));
        QCOMPARE(form.StatusPanel2->text(), QStringLiteral("Unknow"));
    }

    // Qt Test finds this table by the _data suffix and runs the test of the same name once for
    // each row.
    void doubleClickAddsTheFile_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("wave") << "song.wav";
        QTest::newRow("upper case") << "SONG.WAV";
        QTest::newRow("mixed case") << "Loop.Wav";
    }

    void doubleClickAddsTheFile() {
        QFETCH(QString, name);
        TForm1& form = FormWithFiles({name.toStdString()});
        DoubleClickFile(form, name.toStdString());
        QCOMPARE(PlaylistNames(form), QStringList{name});
        QCOMPARE(ShownNames(form), PlaylistNames(form));
        const TPlaylistEntry& entry = form.CurrentPlaylist().Entries.back();
        QCOMPARE(entry.SourcePath, Dir->File(name.toStdString()));
        QVERIFY(entry.Checked);
        QCOMPARE(form.ListView1->topLevelItem(0)->checkState(0), Qt::Checked);
        // Column 2 holds the path, while column 0 carries just the check box and must stay without
        // text.
        QCOMPARE(form.ListView1->topLevelItem(0)->text(2).toStdString(), entry.SourcePath);
        QVERIFY(form.ListView1->topLevelItem(0)->text(0).isEmpty());
        QCOMPARE(SelectedName(form), name);
        // The selection reaction has described the source and named the outputs.
        QCOMPARE(form.StatusPanel1->text(), QStringLiteral("Sound Format: PCM WAVE"));
        QCOMPARE(form.StatusPanel2->text(), QStringLiteral("8000 ?16-bits ?Mono"));
        // The output is named after the source: song.wav gives song_8N.adp.
        QVERIFY(form.Edit3->text().endsWith(QStringLiteral("_8N.adp")));
        QVERIFY(Services.Messages.isEmpty());
    }

    // Needs a file system that tells a.wav from A.wav, since both are written to the same folder
    // and the explorer has to list three files.
    void doubleClickSkipsDuplicatesSilently() {
        TForm1& form = FormWithFiles({"a.wav", "A.wav", "b.wav"});
        DoubleClickFile(form, "a.wav");
        DoubleClickFile(form, "A.wav"); // case counts: a second entry
        DoubleClickFile(form, "b.wav");
        QCOMPARE(PlaylistNames(form), (QStringList{"a.wav", "A.wav", "b.wav"}));

        // Row 1 is selected so that a duplicate that did select its existing row, or the last one,
        // would show.
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(1));
        const QString names = form.Edit3->text();
        DoubleClickFile(form, "a.wav"); // already there: not even a selection change
        QCOMPARE(PlaylistNames(form), (QStringList{"a.wav", "A.wav", "b.wav"}));
        QCOMPARE(SelectedName(form), QStringLiteral("A.wav"));
        QCOMPARE(form.Edit3->text(), names);

        // The same name from another folder is skipped as well.
        TTempDir other;
        WriteTestWave(other.File("a.wav"));
        form.ShowFolder(QString::fromStdString(other.Folder()));
        // Both folders hold an a.wav, so finding it proves nothing; only when b.wav is gone as
        // well has the list really moved to the other folder.
        QVERIFY(QTest::qWaitFor(
            [&] { return FileIndex(form, "a.wav").isValid() && !FileIndex(form, "b.wav").isValid(); }, 20000));
        DoubleClickFile(form, "a.wav");
        QCOMPARE(PlaylistNames(form), (QStringList{"a.wav", "A.wav", "b.wav"}));
        // The path shows that the first entry was kept and not replaced by the newcomer.
        QCOMPARE(form.CurrentPlaylist().Entries.front().SourcePath, Dir->File("a.wav"));
        QVERIFY(Services.Messages.isEmpty());
    }

    void folderListMovesTheFileListOnlyWhenTheUserPicks() {
        namespace fs = std::filesystem;
        fs::create_directory(Dir->Path() / "one");
        WriteTestWave(Dir->File("one/a.wav"));
        Form = ShownForm(Services);
        QVERIFY(Form);
        Form->ShowFolder(QString::fromStdString(Dir->File("one")));
        QVERIFY(QTest::qWaitFor([&] { return FileIndex(*Form, "a.wav").isValid(); }, 20000));

        // A folder made just now is shown while folders beside it come and go:
        // the folder tree reorders its rows, the file list stays where it was put.
        fs::create_directory(Dir->Path() / "two");
        WriteTestWave(Dir->File("two/b.wav"));
        Form->ShowFolder(QString::fromStdString(Dir->File("two")));
        // Remembered before the folders beside it start to change, and compared after they have
        // settled.
        const QString shown = Form->FileListFolder();
        // The short wait lets the event loop run between making a folder and removing it, so the
        // tree can take notice of both.
        for (int i = 0; i < 30; ++i) {
            fs::create_directory(Dir->Path() / ("churn" + std::to_string(i)));
            QTest::qWait(5);
            fs::remove(Dir->Path() / ("churn" + std::to_string(i)));
        }
        QVERIFY(QTest::qWaitFor([&] { return FileIndex(*Form, "b.wav").isValid(); }, 20000));
        QCOMPARE(Form->FileListFolder(), shown);

        // A click on a folder of the tree shows its files.
        auto* tree = Form->findChild<QTreeView*>("DirectoryListBox1");
        QVERIFY(tree);
        QModelIndex one;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The tree's current folder is two, so its siblings under the same parent include
                // one. The rows are searched again at each poll because the folder may not be
                // listed yet.
                const QModelIndex parent = tree->currentIndex().parent();
                for (int row = 0; row < tree->model()->rowCount(parent); ++row)
                    if (tree->model()->index(row, 0, parent).data().toString() == "one")
                        one = tree->model()->index(row, 0, parent);
                return one.isValid();
            },
            20000));
        // Has to come before visualRect, which gives a place inside the viewport only for a row
        // that is scrolled into view.
        tree->scrollTo(one);
        // The tree scrolls sideways for long names: click on the name's start.
        const QRect row = tree->visualRect(one);
        // With the tree scrolled sideways the row's left edge can be negative: at -50 the click
        // goes to x = 24 and not to -26, which lies outside.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(std::max(row.left(), 0) + 24, row.center().y()));
        QVERIFY(QTest::qWaitFor([&] { return FileIndex(*Form, "a.wav").isValid(); }, 20000));
    }

    void currentFileNeedsFocusedItemSelected() {
        TForm1& form = FormWithFiles({"a.wav", "b.wav"});
        SelectFiles(form, {"a.wav"});
        QCOMPARE(form.CurrentFilePath(), Dir->File("a.wav"));
        // Takes away the selection but leaves the focus on the item, two states that Qt's item
        // views keep apart.
        form.FileListBox1->selectionModel()->select(FileIndex(form, "a.wav"), QItemSelectionModel::Deselect);
        QVERIFY(form.CurrentFilePath().empty());
        // With no current file the double click adds nothing, not even the focused one.
        form.FileListBox1DblClick();
        QVERIFY(form.CurrentPlaylist().Entries.empty());
    }

    void newEntryIsCheckedAfterUserUnchecks() {
        TForm1& form = FormWithFiles({"a.wav", "b.wav"});
        DoubleClickFile(form, "a.wav");
        // The change is made on the row and looked for in the playlist, so it covers the way from
        // check box to entry.
        form.ListView1->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QVERIFY(!form.CurrentPlaylist().Entries[0].Checked);
        DoubleClickFile(form, "b.wav");
        // A new entry starts checked whatever the state of the others, and adding it does not
        // touch them.
        QVERIFY(form.CurrentPlaylist().Entries[1].Checked);
        QVERIFY(!form.CurrentPlaylist().Entries[0].Checked);
        form.ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QVERIFY(form.CurrentPlaylist().Entries[0].Checked);
    }

    // The file list is accepted only with a current file; the playlist and a foreign source are
    // refused even with one.
    void dragOverAcceptsOnlyTheFileList_data() {
        QTest::addColumn<QString>("source"); // object name of the drag source
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("file list, wave") << "FileListBox1"
                                         << "a.wav" << true;
        QTest::newRow("file list, sam name") << "FileListBox1"
                                             << "drum.sam" << true;
        QTest::newRow("file list, no current file") << "FileListBox1"
                                                    << "" << false;
        QTest::newRow("playlist entry") << "ListView1"
                                        << "a.wav" << false;
        QTest::newRow("outside the window") << ""
                                            << "a.wav" << false;
    }

    void dragOverAcceptsOnlyTheFileList() {
        QFETCH(QString, source);
        QFETCH(QString, current);
        QFETCH(bool, accepted);
        TForm1& form = FormWithFiles({"a.wav", "b.wav"});
        // drum.sam is not listed under the mask; point the focus at it anyway.
        if (current == "drum.sam") {
            WriteTestWave(Dir->File("drum.sam"));
            // The name filter is set on the model itself, so the file gets a row that can take the
            // focus.
            form.FileModel()->setNameFilters({"*.wav", "*.sam"});
            QVERIFY(QTest::qWaitFor([&] { return FileIndex(form, "drum.sam").isValid(); }, 20000));
        }
        if (!current.isEmpty()) SelectFiles(form, {current.toStdString()});
        // A null source is what a drag from outside the application looks like to the handler.
        QObject* from = source.isEmpty() ? nullptr : form.findChild<QObject*>(source);
        QCOMPARE(form.ListView1DragOver(form.ListView1, from), accepted);
    }

    void dropAddsSelectedFilesInListOrder() {
        TForm1& form = FormWithFiles({"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav"});
        DoubleClickFile(form, "b.wav");
        DoubleClickFile(form, "d.wav");
        Services.Messages.clear();
        // Selected out of order and with b and d already in the playlist: the drop has to skip
        // those two and add the rest as the explorer lists them, so a, c, e follow b, d. The
        // unselected f stays out.
        SelectFiles(form, {"e.wav", "a.wav", "b.wav", "c.wav", "d.wav"});
        QVERIFY(form.ListView1DragOver(form.ListView1, form.FileListBox1));
        form.FileListBox1DragDrop(form.ListView1, form.FileListBox1);
        QCOMPARE(PlaylistNames(form), (QStringList{"b.wav", "d.wav", "a.wav", "c.wav", "e.wav"}));
        QCOMPARE(ShownNames(form), PlaylistNames(form));
        // A drop leaves the last added entry selected, and the output name follows it.
        QCOMPARE(SelectedName(form), QStringLiteral("e.wav"));
        QCOMPARE(form.Edit3->text(), QStringLiteral("e_8N.adp"));
        for (const TPlaylistEntry& entry : form.CurrentPlaylist().Entries) {
            QVERIFY(entry.Checked);
            QCOMPARE(entry.SourcePath, Dir->File(entry.SourceName));
        }
        QVERIFY(Services.Messages.isEmpty());
    }

    void filesOnTheCommandLineAreAddedAsADropAddsThem() {
        Form = ShownForm(Services);
        TForm1& form = *Form;
        for (const char* name : {"one.wav", "two.SAM", "notes.txt"}) WriteTestWave(Dir->File(name));
        std::filesystem::create_directory(Dir->Path() / "other");
        WriteTestWave(Dir->Folder() + "other/one.wav"); // same name: the first one stays
        const QString folder = QString::fromStdString(Dir->Folder());
        // Four paths, two entries: notes.txt has no accepted ending, two.SAM shows that the
        // ending's case does not matter, and the second one.wav is a duplicate by name although
        // its folder differs.
        form.AddFiles({folder + "one.wav", folder + "notes.txt", folder + "two.SAM", folder + "other/one.wav"});
        QCOMPARE(PlaylistNames(form), (QStringList{"one.wav", "two.SAM"}));
        QCOMPARE(form.CurrentPlaylist().Entries[0].SourcePath, Dir->File("one.wav"));
        for (const TPlaylistEntry& entry : form.CurrentPlaylist().Entries) QVERIFY(entry.Checked);
        QCOMPARE(SelectedName(form), QStringLiteral("one.wav")); // the first file given is shown
        // The selected entry is the one described and named, also after a
        // press on the "Conversion" tab.
        QCOMPARE(form.Edit3->text(), QStringLiteral("one_8N.adp"));
        // Changing the page from code is not a mouse press, so the handler of the press is called
        // by itself.
        form.PageControl1->setCurrentWidget(form.TabSheet2);
        form.PageControl1MouseDown();
        QCOMPARE(form.Edit3->text(), QStringLiteral("one_8N.adp"));
    }

    void dropFromElsewhereChangesNothing() {
        TForm1& form = FormWithFiles({"a.wav"});
        // With a file selected there is something to add, so an empty playlist afterwards means
        // that the drop was refused.
        SelectFiles(form, {"a.wav"});
        // The file list never takes a drop, and only the file list is a source.
        form.FileListBox1DragDrop(form.FileListBox1, form.FileListBox1);
        form.FileListBox1DragDrop(form.ListView1, form.ListView1);
        form.FileListBox1DragDrop(form.ListView1, nullptr);
        QVERIFY(form.CurrentPlaylist().Entries.empty());

        // A real drop event from outside the window (no source widget).
        QMimeData mime;
        // The URL names a wave file that exists, so the refusal cannot come from a bad path.
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(Dir->File("a.wav")))});
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.ListView1->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        // The drop is sent although the entering drag was refused, which a real drag would not do;
        // the list has to ignore it on its own.
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.ListView1->viewport(), &drop);
        QVERIFY(form.CurrentPlaylist().Entries.empty());
        QCOMPARE(form.ListView1->topLevelItemCount(), 0);
    }

    void deleteKeyRemovesOnlyTheSelectedEntry() {
        TForm1& form = FormWithFiles({"a.wav", "b.wav", "c.wav"});
        for (const char* name : {"a.wav", "b.wav", "c.wav"}) DoubleClickFile(form, name);
        form.ListView1->setFocus();

        // The current item stays after this, so the key must go by the selection and not by the
        // focus.
        form.ListView1->clearSelection();
        QTest::keyClick(form.ListView1, Qt::Key_Delete); // nothing selected: nothing happens
        QCOMPARE(PlaylistNames(form).size(), 3);

        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(1));
        // Shows that the texts were filled, or finding them empty after the removal would prove
        // nothing.
        QVERIFY(!form.StatusPanel2->text().isEmpty());
        QVERIFY(!form.Edit3->text().isEmpty());
        QTest::keyClick(form.ListView1, Qt::Key_Delete);
        QCOMPARE(PlaylistNames(form), (QStringList{"a.wav", "c.wav"}));
        QCOMPARE(ShownNames(form), PlaylistNames(form));
        // No neighbour is selected in place of the removed row, so there is no entry left for the
        // window to describe.
        QVERIFY(form.ListView1->selectedItems().isEmpty());
        // The removed entry's names go with it, and so does its description.
        for (const QLineEdit* box : {form.Edit3, form.OutputFile3, form.OutputFile2}) QVERIFY(box->text().isEmpty());
        QVERIFY(form.ShownNames().Binary.empty());
        QCOMPARE(form.StatusPanel2->text(), QString());

        QTest::keyClick(form.ListView1, Qt::Key_A); // other keys do nothing here
        QCOMPARE(PlaylistNames(form).size(), 2);
    }

    // Several rows at once: check, uncheck, the space bar, Delete, Clear.
    void severalRowsAtOnce() {
        TForm1& form = FormWithFiles({"a.wav", "b.wav", "c.wav", "d.wav"});
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) DoubleClickFile(form, name);
        QCOMPARE(form.ListView1->selectionMode(), QAbstractItemView::ExtendedSelection);
        // One character for each entry, x for checked and - for not, so a single comparison covers
        // the whole list.
        const auto checks = [&] {
            QString marks;
            for (const TPlaylistEntry& entry : form.CurrentPlaylist().Entries) marks += entry.Checked ? 'x' : '-';
            return marks;
        };
        form.ListView1->setFocus();
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(1));
        QTest::keyClick(form.ListView1, Qt::Key_Down, Qt::ShiftModifier); // b and c
        QCOMPARE(form.ListView1->selectedItems().size(), 2);
        // The space bar acts on both selected rows: b and c go from checked to unchecked, while a
        // and d keep their marks.
        QTest::keyClick(form.ListView1, Qt::Key_Space);
        QCOMPARE(checks(), QStringLiteral("x--x"));
        form.CheckAction->trigger();
        QCOMPARE(checks(), QStringLiteral("xxxx"));
        form.UncheckAction->trigger();
        QCOMPARE(checks(), QStringLiteral("x--x"));
        // The marks are read from the entries; this looks at the row itself, so the two cannot
        // drift apart unnoticed.
        QCOMPARE(form.ListView1->topLevelItem(2)->checkState(0), Qt::Unchecked);
        QTest::keyClick(form.ListView1, Qt::Key_Delete);
        QCOMPARE(PlaylistNames(form), (QStringList{"a.wav", "d.wav"}));
        QCOMPARE(ShownNames(form), PlaylistNames(form));
        form.ClearAction->trigger();
        QVERIFY(form.CurrentPlaylist().Entries.empty());
        QCOMPARE(form.ListView1->topLevelItemCount(), 0);
    }

    // Rows dragged to another place: the list and a run follow the new order.
    void dragReordersTheRows() {
        TForm1& form = FormWithFiles({"a.wav", "b.wav", "c.wav"});
        for (const char* name : {"a.wav", "b.wav", "c.wav"}) DoubleClickFile(form, name);
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(2)); // c
        const QRect top = form.ListView1->visualItemRect(form.ListView1->topLevelItem(0));
        // Two pixels below the top edge is the upper half of the row, which means before it; the
        // lower half would mean after it.
        const QPoint at(top.center().x(), top.top() + 2); // the upper half of a: before it
        // What a drop of the list's own rows does (a real drag needs a mouse grab).
        QVERIFY(form.ListView1->CanMove());
        form.ListView1->MoveTo(at);
        QCOMPARE(PlaylistNames(form), (QStringList{"c.wav", "a.wav", "b.wav"}));
        QCOMPARE(ShownNames(form), PlaylistNames(form));
        QCOMPARE(SelectedName(form), QStringLiteral("c.wav"));
        // After the move a stands in row 1, so that is the row to uncheck.
        form.ListView1->topLevelItem(1)->setCheckState(0, Qt::Unchecked); // a
        QVERIFY(StartAndWait(form));
        // The run walks the new order: b is converted last and ends selected.
        QCOMPARE(SelectedName(form), QStringLiteral("b.wav"));
        // c was checked and has its output; a was not and has none, so the check marks moved along
        // with the rows.
        QVERIFY(std::filesystem::exists(Dir->File("c_8N.adp")) && !std::filesystem::exists(Dir->File("a_8N.adp")));
    }

    // Enter in the file list adds the current file, as a double click does.
    void enterAddsTheFile() {
        TForm1& form = FormWithFiles({"a.wav", "b.wav"});
        SelectFiles(form, {"b.wav"});
        form.FileListBox1->setFocus();
        QTest::keyClick(form.FileListBox1, Qt::Key_Return);
        QCOMPARE(PlaylistNames(form), QStringList{"b.wav"});
    }

    // A very long name is cut in the middle, whole in its tooltip: the
    // figures beside it stay in view.
    void aLongNameLeavesTheFiguresInView() {
        TForm1& form = FormWithFiles({});
        form.resize(1280, 1024);
        // 210 characters with the ending: long enough to fill the column many times over, but
        // short enough for common file systems, which stop at 255 bytes.
        const std::string name = std::string(206, 'n') + ".wav";
        WriteTestWave(Dir->File(name), 300);
        // Added directly and not through the explorer, since the file was written after the window
        // had opened on an empty folder.
        form.AddToPlaylist(name, Dir->File(name));
        // Lets the pending layout run, as the column widths are read next.
        QApplication::processEvents();
        QHeaderView* header = form.ListView1->header();
        // The right edge of the SNR column in viewport coordinates; it has to lie within the
        // viewport for the column to be seen without scrolling sideways.
        const int right = header->sectionViewportPosition(TForm1::kColumnSnr) + header->sectionSize(TForm1::kColumnSnr);
        QVERIFY2(right <= form.ListView1->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(right).arg(form.ListView1->viewport()->width())));
        QCOMPARE(form.ListView1->topLevelItem(0)->toolTip(TForm1::kColumnName), QString::fromStdString(name));
        // Making room for the figures must not lock the name column: the user can still drag it
        // wider.
        QCOMPARE(header->sectionResizeMode(TForm1::kColumnName), QHeaderView::Interactive);
    }

    // Enter adds every selected file, as dragging them does.
    void enterAddsTheSelection() {
        TForm1& form = FormWithFiles({"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav"});
        // Five of six files are selected; f stays unselected to show that Enter takes the
        // selection and not the whole list.
        SelectFiles(form, {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"});
        form.FileListBox1->setFocus();
        QTest::keyClick(form.FileListBox1, Qt::Key_Return);
        QCOMPARE(PlaylistNames(form), (QStringList{"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"}));
    }

    // One mnemonic for each action in the whole window; Alt+S starts from
    // every page; the standard keys of the File menu.
    void keysOfTheWindow() {
        TForm1& form = FormWithFiles({"a.wav"});
        QMap<QChar, QStringList> owners;
        // Gives the letter after the ampersand in lower case, so &Start and &stop would collide on
        // s; a null QChar means that the text has none.
        const auto mnemonic = [](const QString& text) {
            const int at = QString(text).replace(QStringLiteral("&&"), QString()).indexOf(u'&');
            return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
        };
        // findChildren searches all levels, so buttons on pages that are not in front are counted
        // too.
        for (QAbstractButton* button : form.findChildren<QAbstractButton*>())
            if (const QChar key = mnemonic(button->text()); !key.isNull()) owners[key] << button->text();
        for (int i = 0; i < form.PageControl1->count(); ++i)
            if (const QChar key = mnemonic(form.PageControl1->tabText(i)); !key.isNull())
                owners[key] << form.PageControl1->tabText(i);
        for (int i = 0; i < form.PageControl2->count(); ++i)
            if (const QChar key = mnemonic(form.PageControl2->tabText(i)); !key.isNull())
                owners[key] << form.PageControl2->tabText(i);
        for (QAction* menu : form.menuBar()->actions()) {
            // A button may go without a mnemonic and is passed over above; a menu title may not.
            QVERIFY2(!mnemonic(menu->text()).isNull(), qPrintable(menu->text()));
            owners[mnemonic(menu->text())] << menu->text();
        }
        // A letter with two owners would make Qt move between them and trigger neither, so there
        // has to be exactly one, and the message names those that clash.
        for (auto at = owners.cbegin(); at != owners.cend(); ++at)
            QVERIFY2(at.value().size() == 1, qPrintable(at.value().join(QStringLiteral(", "))));

        QCOMPARE(form.SaveSetAsAction->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        ClickTab(form, 0);
        DoubleClickFile(form, "a.wav");
        QSignalSpy finished(&form.RunControl(), &TRunController::RunFinished);
        QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
        // The run may have finished during the key press. wait() counts only signals still to come
        // and would then run into its limit, so the spy is looked at first.
        QVERIFY(!finished.isEmpty() || finished.wait(20000));
        QVERIFY(FileExists(Dir->File("a_8N.adp")));
    }

    // The ROM size at a glance: the checked entries' binaries together.
    void romTotalOfTheCheckedEntries() {
        TForm1& form = FormWithFiles({"a.wav", "b.wav"});
        QVERIFY(form.RomTotal->text().isEmpty());
        for (const char* name : {"a.wav", "b.wav"}) DoubleClickFile(form, name);
        // Turns the shown size back into a number: a cell reading 1,234 B gives 1234. All the
        // decoration has to go, because toULongLong returns 0 for text that is not purely a
        // number.
        const auto sizeOf = [&](int row) {
            QString text = form.ListView1->topLevelItem(row)->text(TForm1::kColumnSize);
            text.remove(QStringLiteral("\u2264 ")).remove(QStringLiteral(" B")).remove(QLatin1Char(','));
            return text.toULongLong();
        };
        const auto total = [&] { return form.RomTotal->text(); };
        // Before a run the ADPCM sizes are upper bounds, so their sum carries the same sign; the C
        // locale keeps the expected text independent of the machine.
        QCOMPARE(total(), QStringLiteral("ROM \u2264 %1 B").arg(QLocale::c().toString(sizeOf(0) + sizeOf(1))));
        // An unchecked entry keeps its own size in the row but no longer counts towards the total.
        form.ListView1->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(total(), QStringLiteral("ROM \u2264 %1 B").arg(QLocale::c().toString(sizeOf(1))));
        ClickTab(form, 1);
        PickFormat(form, kFormatPcm); // PCM's size is exact
        // sizeOf reads the cell again at this point, so the figure is the PCM size and not the
        // earlier bound.
        QCOMPARE(total(), QStringLiteral("ROM %1 B").arg(QLocale::c().toString(sizeOf(1))));
        PickFormat(form, kFormatAdpcm);
        QVERIFY(StartAndWait(form));
        // After the run: what was written.
        const auto written = std::filesystem::file_size(Dir->File("b_8N.adp"));
        QCOMPARE(total(), QStringLiteral("ROM %1 B").arg(QLocale::c().toString(static_cast<qulonglong>(written))));
    }

    void missingSourceIsAddedAndReported() {
        TForm1& form = FormWithFiles({"gone.wav"});
        SelectFiles(form, {"gone.wav"});
        // Removed after it was selected, and the handler is called without running the event loop
        // in between, so the explorer has had no chance to drop the row.
        std::filesystem::remove(Dir->Path() / "gone.wav");
        form.FileListBox1DblClick();
        QCOMPARE(PlaylistNames(form), QStringList{"gone.wav"});
        const QString expected = "Can't find file \"" + QString::fromStdString(Dir->File("gone.wav")) + "\".";
        // Said once: the panel goes on saying it.
        QCOMPARE(Services.Messages, (QStringList{expected}));
    }

    void mouseOnPlaylistResetsGauge() {
        TForm1& form = FormWithFiles({"a.wav"});
        // Set to something other than 0 first, or the check below would pass without any reset.
        form.CGauge1->SetProgress(70);
        // Nothing was added to the playlist, so the click lands on empty ground: the reset belongs
        // to the press and needs no row under it.
        QTest::mouseClick(form.ListView1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(form.CGauge1->Progress(), 0);
    }
};

QTEST_MAIN(TestPlaylist)
#include "test_ui_playlist.moc"
