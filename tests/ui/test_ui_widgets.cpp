// The pie gauge, the About dialog and the exception display.
#include <QPushButton>
#include <QHelpEvent>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>
#include <stdexcept>

#include "UiTestSupport.h"
#include "ui/About.h"
#include "ui/ErrorDisplay.h"
#include "ui/Logo.h"

namespace {

// Drives the small widgets with real events and checks the results: status bar labels at several
// window widths, the gauge's repainting, the About dialog's look, clicks and keys, and the text
// shown for exceptions that escape an event handler. Tests that open a form or dialog make their
// own recorder of services, so dialogs and addresses noted by one do not reach another. The
// exception test instead reads the recorder that main hands to the application object, through a
// pointer set before the tests run.
class TPaintCounter : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Paints;
        // False lets the event go on to the watched widget, so counting a paint does not suppress
        // it.
        return false;
    }
};

// An object whose event handling throws, as a faulty handler would.
class TThrowingObject : public QObject {
public:
    enum TKind { Standard, Other };
    explicit TThrowingObject(TKind kind) : Kind(kind) {}
    bool event(QEvent* event) override {
        // Only the posted User event throws; Qt's own events keep their normal handling.
        if (event->type() != QEvent::User) return QObject::event(event);
        if (Kind == Standard) throw std::runtime_error("Disk not ready");
        // An int is not a std::exception, so a handler for that type alone would miss it.
        throw 42;
    }
    TKind Kind;
};

// Null until main sets it to its own local, which outlives the test run.
TRecordingServices* AppServices = nullptr;

} // namespace

class TestWidgets : public QObject {
    Q_OBJECT

private slots:
    // The status bar's figures are never cut, at any width the window is
    // used at; a description that has to give way is cut in the middle and
    // its tooltip holds it whole.
    void statusBarKeepsItsFigures() {
        TRecordingServices services;
        auto form = ShownForm(services);
        QVERIFY(form);
        const QString bank = QStringLiteral("Bank \u2264 385,392 B of 262,144 B");
        const QString summary = QStringLiteral("38 converted, 0 up to date, 1 failed; bank 385,392 B of 262,144 B");
        const QString description(300, QLatin1Char('d'));
        for (const int width : {800, 1100, 1280, 1920}) {
            form->resize(width, 600);
            form->RomTotal->setText(bank);
            form->StatusPanel3->setText(summary);
            form->StatusPanel1->setText(description);
            // Resizing and new texts change the layout through events; the sizes below are read
            // only after these have been handled.
            QTest::qWait(50);
            QApplication::processEvents();
            for (QLabel* panel : {form->RomTotal, form->StatusPanel3}) {
                const int needed = panel->fontMetrics().horizontalAdvance(panel->text());
                QVERIFY2(panel->contentsRect().width() >= needed,
                         qPrintable(QStringLiteral("%1 at %2: %3 < %4")
                                        .arg(panel->objectName())
                                        .arg(width)
                                        .arg(panel->contentsRect().width())
                                        .arg(needed)));
                QVERIFY(panel->geometry().right() <= form->StatusBar1->width());
            }
            // Proves that the description really is cut at this width; otherwise the tooltip check
            // would show nothing.
            QVERIFY(form->StatusPanel1->width() < form->StatusPanel1->fontMetrics().horizontalAdvance(description));
            // Sent straight to the label, so the test needs neither a mouse pointer nor the hover
            // delay.
            QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), form->StatusPanel1->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(form->StatusPanel1, &tip);
            QVERIFY(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
            QCOMPARE(QToolTip::text(), description);
            QToolTip::hideText();
        }
    }

    void gaugeRepaintsAtOnceOnChange() {
        TCGauge gauge;
        gauge.resize(73, 64);
        gauge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gauge));
        TPaintCounter counter;
        // Installed after the first exposure; each step below compares with the count taken just
        // before it.
        gauge.installEventFilter(&counter);
        // The steps share one gauge, so each starts from the value left by the last. 150 is
        // limited to 100, which is already shown, so nothing is painted; -5 becomes 0, a change,
        // and paints.
        struct {
            int set, shown;
            bool paints;
        } steps[] = {{40, 40, true}, {40, 40, false}, {100, 100, true}, {150, 100, false}, {-5, 0, true}};
        for (const auto& step : steps) {
            const int before = counter.Paints;
            gauge.SetProgress(step.set); // no event loop in between: repaint() is synchronous
            QCOMPARE(gauge.Progress(), step.shown);
            QCOMPARE(counter.Paints > before, step.paints);
        }
        QCOMPARE(gauge.ForeColor(), QColor(128, 0, 128));
    }

    void aboutIsShownModallyFromTheMenu() {
        TRecordingServices services;
        TForm1 form(services);
        QVERIFY(form.AboutDialog->isHidden());
        // Triggered twice to show that the dialog can be opened again.
        form.About2->trigger();
        form.About2->trigger();
        QCOMPARE(services.Dialogs, (QStringList{"AboutDialog", "AboutDialog"}));
        QCOMPARE(form.About2->text(), QStringLiteral("About"));
    }

    void aboutDialogLooksAsDesigned() {
        TRecordingServices services;
        TAboutDialog dialog(services);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About..."));
        QCOMPARE(dialog.size(), QSize(510, 266));
        // Equal minimum and maximum sizes keep the user from resizing the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.urlLabel->text(), QStringLiteral(ZOVIRAVA_WEB_ADDRESS));
        QVERIFY(dialog.urlLabel->font().underline());
        QVERIFY(dialog.BitBtn1->isDefault());
        const QImage logo = MakeLogoImage();
        QCOMPARE(logo.size(), QSize(246, 51));
        // Rules out 32-bit image formats.
        QCOMPARE(logo.depth(), 24);
    }

    void clickingLogoOrAddressOpensTheAddress() {
        TRecordingServices services;
        TAboutDialog dialog(services);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.urlLabel, Qt::LeftButton);
        QTest::mouseClick(dialog.urlLabel, Qt::LeftButton);
        QTest::mouseClick(dialog.Image1, Qt::LeftButton);
        const QString address = dialog.urlLabel->text();
        QCOMPARE(services.Urls, (QStringList{address, address, address}));
        QVERIFY(dialog.isVisible());
    }

    void enterClosesTheAboutDialog() {
        TRecordingServices services;
        TAboutDialog dialog(services);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The key goes to the dialog, not the button: QDialog passes Return on to its default
        // button.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.isHidden());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(services.Urls.isEmpty());
    }

    // Qt Test runs exceptionText once for each row. A full stop is added only if the last
    // character sorts after '.' (46): '/' is 47 and gets one, '-' is 45 and does not. Empty text
    // stays empty.
    void exceptionText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Out of memory"
                                << "Out of memory.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("digit") << "Error 5"
                               << "Error 5.";
        QTest::newRow("slash sorts after") << "a/"
                                           << "a/.";
        QTest::newRow("minus sorts before") << "a-"
                                            << "a-";
        QTest::newRow("bang sorts before") << "Stop!"
                                           << "Stop!";
        QTest::newRow("blank") << "x "
                               << "x ";
    }

    void exceptionText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(QString::fromStdString(ExceptionDisplayText(message.toStdString())), shown);
    }

    void escapedExceptionsAreShownAndTheLoopGoesOn() {
        struct {
            TThrowingObject::TKind kind;
            const char* shown;
        } cases[] = {{TThrowingObject::Standard, "Disk not ready."}, {TThrowingObject::Other, ""}};
        for (const auto& c : cases) {
            // The recorder is shared by both cases, so the first error must not remain for the
            // second.
            AppServices->Errors.clear();
            TThrowingObject target(c.kind);
            // The event queue takes ownership, so the event must be on the heap.
            QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
            // The throw happens in here and must be caught before it reaches this call, or the
            // test would end.
            QCoreApplication::processEvents();
            // The int still leaves one entry, with empty text.
            QCOMPARE(AppServices->Errors, QStringList{QString::fromUtf8(c.shown)});
        }
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Zovirava ADPCM Tool"));
    }
};

// Written out because QTEST_MAIN would build a plain application object. The services come first,
// so they outlive the application that uses them.
int main(int argc, char** argv) {
    TRecordingServices services;
    AppServices = &services;
    TZoviravaApplication application(argc, argv, services);
    TestWidgets tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "test_ui_widgets.moc"
