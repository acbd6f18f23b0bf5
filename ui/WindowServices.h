#pragma once
#include <QString>
#include <QUrl>
#include <optional>

class QDialog;
class QWidget;

// Everything the window hands to the desktop: modal boxes, the folder picker,
// modal dialogs and the web browser. Tests put a recorder in its place so that
// nothing ever blocks on a modal box.
class TWindowServices {
public:
    virtual ~TWindowServices() = default;
    // An information box with OK and the application's title.
    virtual void ShowMessage(QWidget* owner, const QString& text) = 0;
    // The error box of the application's exception display.
    virtual void ShowError(QWidget* owner, const QString& text) = 0;
    // A question with "Go on" and "Cancel"; true for "Go on".
    virtual bool AskToGoOn(QWidget* owner, const QString& text) = 0;
    // The chosen folder, or nothing when the picker was cancelled.
    virtual std::optional<QString> PickFolder(QWidget* owner, const QString& startFolder) = 0;
    // Shows the dialog modally and returns its result.
    virtual int ExecDialog(QDialog& dialog) = 0;
    // Hands the address to the default browser; the result is not looked at.
    virtual void OpenUrl(QWidget* owner, const QUrl& url) = 0;
    // A set file to open or to save as, or nothing when the picker was cancelled.
    virtual std::optional<QString> PickSetFile(QWidget* owner, bool forSaving, const QString& start) = 0;
    enum class TUnsavedAnswer { Save, Discard, Cancel };
    // What to do with a set's unsaved changes.
    virtual TUnsavedAnswer AskUnsaved(QWidget* owner, const QString& setName) = 0;
};

// The real desktop.
class TDesktopServices : public TWindowServices {
public:
    void ShowMessage(QWidget* owner, const QString& text) override;
    void ShowError(QWidget* owner, const QString& text) override;
    bool AskToGoOn(QWidget* owner, const QString& text) override;
    std::optional<QString> PickFolder(QWidget* owner, const QString& startFolder) override;
    int ExecDialog(QDialog& dialog) override;
    void OpenUrl(QWidget* owner, const QUrl& url) override;
    std::optional<QString> PickSetFile(QWidget* owner, bool forSaving, const QString& start) override;
    TUnsavedAnswer AskUnsaved(QWidget* owner, const QString& setName) override;
};

// No boxes, no picker and no browser: messages go to stderr. For programs
// that drive the window on their own (screenshots, benchmarks).
class TQuietServices : public TWindowServices {
public:
    void ShowMessage(QWidget* owner, const QString& text) override;
    void ShowError(QWidget* owner, const QString& text) override;
    bool AskToGoOn(QWidget* owner, const QString& text) override; // says it on stderr and goes on
    std::optional<QString> PickFolder(QWidget*, const QString&) override { return std::nullopt; }
    int ExecDialog(QDialog&) override { return 0; }
    void OpenUrl(QWidget*, const QUrl&) override {}
    std::optional<QString> PickSetFile(QWidget*, bool, const QString&) override { return std::nullopt; }
    TUnsavedAnswer AskUnsaved(QWidget*, const QString&) override { return TUnsavedAnswer::Discard; }
};

inline constexpr const char* kApplicationTitle = "Zovirava ADPCM Tool";
inline constexpr const char* kWindowCaption = "Zovirava 8 bit & 9 bit ADPCM Tool V1.09";
