/*
 * Puts the window's requests on screen through Qt's dialogs, or prints them to stderr for runs
 * without a user. Neither service keeps state between calls, so they may come in any order. A
 * desktop call that asks something blocks until the user answers, then turns the answer into a
 * bool, an enum or an optional that is empty after a cancel.
 */
#include "ui/WindowServices.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

#include "core/messages/Messages.h"

namespace {

// A folder picker that lets the user type a folder that does not exist yet and
// offers to create it, together with any missing parents. Answering No keeps
// the picker open.
class TFolderPicker : public QFileDialog {
public:
    TFolderPicker(QWidget* owner, const QString& startFolder)
        : QFileDialog(owner, QString::fromUtf8(kApplicationTitle), startFolder) {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, true);
        // Qt's own dialog is needed here: its accept button goes through accept() below, which is
        // where the offer to create a folder is made.
        setOption(QFileDialog::DontUseNativeDialog, true);
        setAcceptMode(QFileDialog::AcceptOpen);
    }

protected:
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty() && !QFileInfo(chosen.first()).exists()) {
            const auto answer =
                QMessageBox::question(this, QString::fromUtf8(kApplicationTitle),
                                      QString::fromUtf8(kCreateFolderQuestion),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            // Returning without the base accept() leaves the dialog running; closing the question
            // with Escape counts as No.
            if (answer != QMessageBox::Yes) return;
            // This has to come before the base accept(), which in Directory mode turns down a
            // folder that does not exist.
            QDir().mkpath(chosen.first());
        }
        QFileDialog::accept();
    }
};

} // namespace

void TDesktopServices::ShowMessage(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok, owner);
    box.exec();
}

void TDesktopServices::ShowError(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok, owner);
    box.exec();
}

bool TDesktopServices::AskToGoOn(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kApplicationTitle), text, QMessageBox::NoButton, owner);
    QPushButton* goOn = box.addButton(QStringLiteral("&Go on"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(goOn);
    box.exec();
    // The added button has no standard code to compare with exec()'s result, so the clicked button
    // itself is checked. Cancel, Escape and closing the box all give false.
    return box.clickedButton() == goOn;
}

std::optional<QString> TDesktopServices::PickFolder(QWidget* owner, const QString& startFolder) {
    TFolderPicker picker(owner, startFolder);
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty()) return std::nullopt;
    // Qt hands paths out with forward slashes; on Windows they become backslashes here.
    return QDir::toNativeSeparators(picker.selectedFiles().first());
}

int TDesktopServices::ExecDialog(QDialog& dialog) { return dialog.exec(); }

void TDesktopServices::OpenUrl(QWidget*, const QUrl& url) { QDesktopServices::openUrl(url); }

std::optional<QString> TDesktopServices::PickSetFile(QWidget* owner, bool forSaving, const QString& start) {
    const QString filter = QStringLiteral("Sound sets (*.toml);;All files (*)");
    const QString title = QString::fromUtf8(kApplicationTitle);
    QString chosen = forSaving ? QFileDialog::getSaveFileName(owner, title, start, filter)
                               : QFileDialog::getOpenFileName(owner, title, start, filter);
    if (chosen.isEmpty()) return std::nullopt;
    // Only a name without any suffix is completed: "drums" becomes "drums.toml", while "drums.txt"
    // stays as typed. Names picked for opening are never changed.
    if (forSaving && QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".toml");
    return QDir::toNativeSeparators(chosen);
}

TWindowServices::TUnsavedAnswer TDesktopServices::AskUnsaved(QWidget* owner, const QString& setName) {
    const auto answer = QMessageBox::question(
        owner, QString::fromUtf8(kApplicationTitle), QString::fromStdString(SaveChangesQuestion(setName.toStdString())),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // Anything but Save or Discard counts as Cancel, so dismissing the box never discards changes.
    return answer == QMessageBox::Save      ? TUnsavedAnswer::Save
           : answer == QMessageBox::Discard ? TUnsavedAnswer::Discard
                                            : TUnsavedAnswer::Cancel;
}

// The text is an argument and not the format, so a percent sign in it prints as it is.
void TQuietServices::ShowMessage(QWidget*, const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }

void TQuietServices::ShowError(QWidget*, const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }

bool TQuietServices::AskToGoOn(QWidget*, const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return true;
}
