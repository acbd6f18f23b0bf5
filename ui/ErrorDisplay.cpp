/*
 * Turns whatever escapes an event handler into an error box: notify catches it,
 * ShowEscapedException extracts its text and ExceptionDisplayText finishes the wording.
 */
#include "ui/ErrorDisplay.h"

#include <exception>

#include "ui/WindowServices.h"

std::string ExceptionDisplayText(const std::string& message) {
    // The cast stops bytes above 127, as in UTF-8 text, from comparing as negative where char is
    // signed. "Disk full" gains a stop; "Done." and "Done!" stay, as '!' (33) sorts before '.'
    // (46).
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void ShowEscapedException(TWindowServices& services, QWidget* owner, std::exception_ptr error) {
    std::string message;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {}
    services.ShowError(owner, QString::fromStdString(ExceptionDisplayText(message)));
}

TZoviravaApplication::TZoviravaApplication(int& argc, char** argv, TWindowServices& services)
    : QApplication(argc, argv), Services(services) {
    setApplicationName(QString::fromUtf8(kApplicationTitle));
}

bool TZoviravaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowEscapedException(Services, activeWindow(), std::current_exception());
        return false;
    }
}
