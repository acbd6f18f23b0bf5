/*
 * Runs the window on the real desktop services: it gets its stored settings, then whatever the
 * command line names, and the event loop starts last.
 */
#include <QSettings>
#include <exception>

#include "ui/ErrorDisplay.h"
#include "ui/Main.h"
#include "ui/WindowServices.h"

int main(int argc, char** argv) {
    // Outlives the try block, because both the window and the handler below use it.
    TDesktopServices services;
    TZoviravaApplication application(argc, argv, services);
    try {
        TForm1 form(services);
        form.KeepSettings(std::make_unique<QSettings>(QStringLiteral("Zovirava"), QStringLiteral("ADPCM Tool")));
        form.show();
        // A set file named on the command line is opened; sound files are added.
        QStringList files;
        for (const QString& argument : QCoreApplication::arguments().mid(1)) {
            if (argument.endsWith(QStringLiteral(".toml"), Qt::CaseInsensitive))
                form.OpenSetFile(argument);
            else
                files << argument;
        }
        form.AddFiles(files);
        QApplication::exec();
    } catch (...) {
        // Unwinding has already destroyed the form here, so the box gets no owner.
        ShowEscapedException(services, nullptr, std::current_exception());
    }
    return 0;
}
