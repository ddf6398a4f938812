/*
 * Makes the frameless splash window, which also reads the run's settings into the workstation. The
 * constructor reads them first because the captions it then creates hold "@1" to "@4", which
 * substituteMessages and applyFontName fill in from those settings. paintEvent draws the picture
 * behind the translucent captions.
 */
#include "shell/splash_window.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "shell/controls.h"
#include "shell/translations.h"
#include "shell/workstation.h"

namespace veskoudc {

namespace {
constexpr int kWidth = 453;
constexpr int kHeight = 331;

// Each caption is centred and wraps, and it lets the painted picture show through its background.
QLabel* makeCaption(QWidget* splash, const char* name, const char* caption, const QFont& font, const QColor& colour,
                    const QRect& place) {
    auto* label = makeControl<QLabel>(splash, name, ControlKind::Label);
    label->setText(QLatin1String(caption));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setGeometry(place);
    return label;
}
}  // namespace

TLabelForm::TLabelForm(Workstation& workstation, const std::string& workingDirectory, const QStringList& arguments)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TLabelForm"));
    std::vector<std::string> parameters;
    for (const QString& argument : arguments) parameters.push_back(argument.toStdString());
    workstation.settings = readSettings(workingDirectory, parameters, systemMessageLocale());

    setFixedSize(kWidth, kHeight);
    // Captions leave 20 pixels on each side, so they are 453 - 40 = 413 wide. The third sits over
    // the parchment band at y 222, and the fourth sits in the dark foot at y 331 - 28 = 303.
    Label1 = makeCaption(this, "Label1", "@1", windowFont("Arial", 15, true), Qt::black, {20, 24, kWidth - 40, 24});
    Label2 =
        makeCaption(this, "Label2", "@2", windowFont("Arial", 13, false, true), Qt::black, {20, 52, kWidth - 40, 40});
    Label3 =
        makeCaption(this, "Label3", "@3", windowFont("Arial", 48, true), QColor(200, 0, 0), {10, 222, kWidth - 20, 66});
    Label4 = makeCaption(this, "Label4", "@4", windowFont("Arial", 12), Qt::white, {20, kHeight - 28, kWidth - 40, 20});
    // A caption whose N is not below the message count keeps its "@N" text. For example, "@3"
    // stays when the message file holds three messages.
    substituteMessages(this, workstation.settings.messages);
    applyFontName(this, fromWindowText(workstation.settings.fontName));
    nameControlsForAccessibility(this);
    centreOnScreen(this);
}

// The picture: a pale sky with the ten main classes as a fan of coloured cards rising
// from an open book, over a parchment band and a dark foot.
void TLabelForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The sky covers the top 206 pixels. The band runs from 206 to 299 at the fixed height of 331,
    // and the foot takes the last 32 pixels.
    QLinearGradient sky(0, 0, 0, 206);
    sky.setColorAt(0.0, QColor(236, 242, 250));
    sky.setColorAt(1.0, QColor(190, 208, 236));
    painter.fillRect(QRect(0, 0, width(), 206), sky);
    painter.fillRect(QRect(0, 206, width(), height() - 206 - 32), QColor(250, 244, 228));
    painter.fillRect(QRect(0, height() - 32, width(), 32), QColor(32, 50, 88));

    const QPointF hinge(width() / 2.0, 196);
    for (int i = 0; i < 10; ++i) {
        painter.save();
        painter.translate(hinge);
        // Card i turns by -72 + 16i degrees, so the ten cards fan evenly from -72 to +72 degrees.
        // Hue 36i spreads them from 0 to 324.
        painter.rotate(-72 + i * 16);
        painter.setPen(QPen(QColor(60, 60, 60, 120), 1));
        painter.setBrush(QColor::fromHsv(i * 36, 90, 245, 230));
        // In the turned frame a card reaches from 16 to 92 pixels above the hinge, and its digit
        // sits near the outer end.
        painter.drawRoundedRect(QRectF(-9, -92, 18, 76), 3, 3);
        painter.setPen(QColor(40, 40, 40));
        painter.setFont(windowFont("Arial", 11, true));
        painter.drawText(QRectF(-9, -90, 18, 16), Qt::AlignCenter, QString::number(i));
        painter.restore();
    }
    // Two curves on top and two below meet at the hinge's x, and the ends are 10 pixels apart.
    QPainterPath book;
    book.moveTo(hinge.x() - 70, hinge.y() + 6);
    book.quadTo(hinge.x() - 35, hinge.y() - 8, hinge.x(), hinge.y() + 6);
    book.quadTo(hinge.x() + 35, hinge.y() - 8, hinge.x() + 70, hinge.y() + 6);
    book.lineTo(hinge.x() + 70, hinge.y() + 16);
    book.quadTo(hinge.x() + 35, hinge.y() + 2, hinge.x(), hinge.y() + 16);
    book.quadTo(hinge.x() - 35, hinge.y() + 2, hinge.x() - 70, hinge.y() + 16);
    book.closeSubpath();
    painter.setPen(QPen(QColor(90, 60, 20), 1.5));
    painter.setBrush(QColor(250, 244, 225));
    painter.drawPath(book);
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    painter.setBrush(Qt::NoBrush);
    // The border is drawn one pixel in from the right and bottom edges, so all four edges stay
    // inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace veskoudc
