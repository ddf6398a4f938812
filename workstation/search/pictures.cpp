#include "search/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace veskoudc {

namespace {

// A transparent square picture of size logical pixels, drawn by draw in logical coordinates.
QPixmap drawPicture(int size, qreal devicePixelRatio, const std::function<void(QPainter&)>& draw) {
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    QPixmap picture(qRound(size * ratio), qRound(size * ratio));
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return picture;
}

// The round face with its eyes; mouthBend > 0 bends the mouth into a smile, < 0 into a frown.
void drawFace(QPainter& painter, const QColor& skin, const QColor& line, qreal mouthBend) {
    painter.setPen(QPen(line, 1.2));
    painter.setBrush(skin);
    painter.drawEllipse(QRectF(1.5, 1.5, 17, 17));
    painter.setPen(Qt::NoPen);
    painter.setBrush(line);
    painter.drawEllipse(QPointF(7, 7.5), 1.4, 1.8);
    painter.drawEllipse(QPointF(13, 7.5), 1.4, 1.8);
    const qreal corners = mouthBend > 0 ? 11.5 : 14.5;
    QPainterPath mouth(QPointF(5.5, corners));
    mouth.quadTo(QPointF(10, corners + 2 * mouthBend), QPointF(14.5, corners));
    painter.setPen(QPen(line, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mouth);
}

// A hand pointing right, in a 16 by 16 square: the sleeve at the left edge, the fist with
// its folded fingers and thumb, the index finger stretched out to the right edge.
void drawHandRight(QPainter& painter) {
    const QColor skin(0xf6, 0xd0, 0xa4);
    const QPen outline(QColor(0x6b, 0x42, 0x26), 1);
    painter.setPen(outline);
    painter.setBrush(QColor(0x3a, 0x6e, 0xa5));
    painter.drawRect(QRectF(0.5, 6.5, 2.5, 8));
    painter.setBrush(skin);
    painter.drawRoundedRect(QRectF(3, 6.5, 7, 8), 2, 2);
    painter.drawRoundedRect(QRectF(8, 6.5, 7.5, 3), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(7.5, 9.5, 3.5, 2.5), 1.2, 1.2);
    painter.drawRoundedRect(QRectF(7, 12, 3.5, 2.5), 1.2, 1.2);
    painter.drawRoundedRect(QRectF(4, 4.5, 5, 2.5), 1.2, 1.2);
}

}  // namespace

QPixmap happyFacePicture(qreal devicePixelRatio) {
    return drawPicture(kFacePictureSize, devicePixelRatio, [](QPainter& painter) {
        drawFace(painter, QColor(0xff, 0xd8, 0x3a), QColor(0x80, 0x5a, 0x00), 2);
    });
}

QPixmap sadFacePicture(qreal devicePixelRatio) {
    return drawPicture(kFacePictureSize, devicePixelRatio, [](QPainter& painter) {
        drawFace(painter, QColor(0xb9, 0xcb, 0xe4), QColor(0x2c, 0x3e, 0x66), -1.8);
    });
}

QPixmap handRightPicture(qreal devicePixelRatio) {
    return drawPicture(kHandPictureSize, devicePixelRatio, drawHandRight);
}

QPixmap handUpPicture(qreal devicePixelRatio) {
    return drawPicture(kHandPictureSize, devicePixelRatio, [](QPainter& painter) {
        // The right-pointing hand turned a quarter to the left about the square's centre.
        const qreal centre = kHandPictureSize / 2.0;
        painter.translate(centre, centre);
        painter.rotate(-90);
        painter.translate(-centre, -centre);
        drawHandRight(painter);
    });
}

RedCircle::RedCircle(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void RedCircle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    painter.drawEllipse(QRectF(rect()));
}

}  // namespace veskoudc
