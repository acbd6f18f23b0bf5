#pragma once
#include <QDialog>

class QFrame;
class QPushButton;
class TClickLabel;
class TWindowServices;

// Help > About: the logo, three lines about the tool, the web address and OK.
// Clicking the logo or the address hands the address to the browser.
class TAboutDialog : public QDialog {
    Q_OBJECT
public:
    TAboutDialog(TWindowServices& services, QWidget* parent = nullptr);

    void urlLabelClick();
    void Image1Click();

    TClickLabel* Image1;
    QFrame* Bevel1;
    TClickLabel* urlLabel;
    QPushButton* BitBtn1;

private:
    TWindowServices& Services;
};
