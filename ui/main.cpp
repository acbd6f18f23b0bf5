#include <QSettings>
#include <exception>

#include "ui/ErrorDisplay.h"
#include "ui/Main.h"
#include "ui/WindowServices.h"

int main(int argc, char** argv) {
    TDesktopServices services;
    TZoviravaApplication application(argc, argv, services);
    try {
        TForm1 form(services);
        form.KeepSettings(std::make_unique<QSettings>(QStringLiteral("Zovirava"), QStringLiteral("ADPCM Tool")));
        form.show();
        form.AddFiles(QCoreApplication::arguments().mid(1));
        QApplication::exec();
    } catch (...) {
        ShowEscapedException(services, nullptr, std::current_exception());
    }
    return 0;
}
