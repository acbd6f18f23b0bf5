#pragma once
#include <QApplication>
#include <string>

class TWindowServices;

// The text of the exception display: the message with a full stop appended
// when its last character sorts after '.'; an empty message stays empty.
std::string ExceptionDisplayText(const std::string& message);

// Shows what escaped a handler in the error box; the window carries on.
// Anything thrown that is not a std::exception shows as an empty message.
void ShowEscapedException(TWindowServices& services, QWidget* owner, std::exception_ptr error);

// The application object: its title and an exception display for whatever
// escapes an event handler.
class TZoviravaApplication : public QApplication {
public:
    TZoviravaApplication(int& argc, char** argv, TWindowServices& services);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    TWindowServices& Services;
};
