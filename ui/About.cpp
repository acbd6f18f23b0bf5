/*
 * Builds a fixed-size modal dialog with every child placed by absolute geometry, apart from the
 * text lines, which a layout stacks inside a sunken panel. A click on the logo goes through
 * Image1Click into urlLabelClick, so both clickable labels end in the same Services.OpenUrl call,
 * with the address read back from the label. Services is kept as a reference, so the object behind
 * it must outlive the dialog.
 */
#include "ui/About.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Controls.h"
#include "ui/Logo.h"
#include "ui/WindowServices.h"

namespace {

QIcon CheckMarkIcon() {
    QPixmap pixmap(16, 16);
    // A new QPixmap holds undefined pixels, so it is cleared before the tick is painted over it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 128, 0), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // y grows downwards: a short stroke falls from (3, 8.5) to (6.5, 12), then a long one rises to
    // (13, 4).
    p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    return QIcon(pixmap);
}

} // namespace

TAboutDialog::TAboutDialog(TWindowServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      Services(services) {
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral("About..."));
    setFixedSize(510, 266);
    setModal(true);

    Image1 = new TClickLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(40, 24, 433, 77);
    Image1->setPixmap(QPixmap::fromImage(MakeLogoImage()));
    // The logo is stretched to the label's 433 by 77 whatever the image's own size; its
    // proportions are not kept.
    Image1->setScaledContents(true);
    Image1->setCursor(Qt::PointingHandCursor);
    connect(Image1, &TClickLabel::Clicked, this, &TAboutDialog::Image1Click);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setGeometry(40, 112, 433, 89);
    Bevel1->setFrameShape(QFrame::Panel);
    Bevel1->setFrameShadow(QFrame::Sunken);
    auto* lines = new QVBoxLayout(Bevel1);
    lines->setContentsMargins(12, 8, 12, 8);
    for (const char* text :
         {"Zovirava 8 bit & 9 bit ADPCM Tool V1.09", "PCM wave files to 4-bit ADPCM streams and assembler listings",
          "Copyright (C) The Zovirava developers"}) {
        auto* line = new QLabel(QString::fromUtf8(text), Bevel1);
        line->setAlignment(Qt::AlignCenter);
        lines->addWidget(line);
    }

    urlLabel = new TClickLabel(QStringLiteral(ZOVIRAVA_WEB_ADDRESS), this);
    urlLabel->setObjectName(QStringLiteral("urlLabel"));
    urlLabel->setGeometry(40, 214, 264, 27);
    QFont urlFont(QStringLiteral("Times New Roman"));
    // The hint makes Qt fall back to another serif face where Times New Roman is not installed.
    urlFont.setStyleHint(QFont::Serif);
    urlFont.setPixelSize(20);
    urlFont.setUnderline(true);
    urlLabel->setFont(urlFont);
    // A label normally leaves its background unpainted; without this the Window colour set below
    // would not show.
    urlLabel->setAutoFillBackground(true);
    QPalette urlPalette = urlLabel->palette();
    urlPalette.setColor(QPalette::Window, QColor(122, 150, 223));
    urlPalette.setColor(QPalette::WindowText, Qt::white);
    urlLabel->setPalette(urlPalette);
    urlLabel->setCursor(Qt::PointingHandCursor);
    connect(urlLabel, &TClickLabel::Clicked, this, &TAboutDialog::urlLabelClick);

    BitBtn1 = new QPushButton(CheckMarkIcon(), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(400, 216, 75, 25);
    // As the default button it also answers Enter.
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

// The label's text is the address itself, so changing what is shown changes what is opened.
void TAboutDialog::urlLabelClick() { Services.OpenUrl(this, QUrl(urlLabel->text())); }

void TAboutDialog::Image1Click() { urlLabelClick(); }
