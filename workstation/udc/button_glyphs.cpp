/*
 * Draws each ButtonGlyph afresh on every call as a 16x16 image with a transparent background,
 * through one drawing routine per glyph value chosen in drawGlyph. The two public functions hand
 * out that image as it is or wrapped in an icon made from a pixmap of it. The helpers share the
 * colour constants and one painter per glyph, so each helper sets antialiasing itself rather than
 * relying on what an earlier helper left.
 */
#include "udc/button_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace veskoudc {

namespace {

// The side of every glyph in pixels; all coordinates in the helpers below are drawn for this size.
constexpr int kSize = 16;
const QColor kOutline(0x40, 0x40, 0x40);
const QColor kTextLine(0x6f, 0x86, 0xb0);
const QColor kCross(0xd3, 0x1f, 0x1f);
const QColor kTick(0x1e, 0x8c, 0x2d);

void drawCross(QPainter& p, const QRectF& r) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kCross, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

// The tick runs through (0,2), (2,4) and (6,0) scaled about origin; at the scale 0.7 that
// drawCheckBox uses it spans 4.2 by 2.8 pixels.
void drawTick(QPainter& p, QPointF origin, qreal scale) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kTick, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(
        QPolygonF({origin + QPointF(0, 2) * scale, origin + QPointF(2, 4) * scale, origin + QPointF(6, 0) * scale}));
}

// The fills come before antialiasing is turned on, so the door keeps hard pixel edges while only
// the arrow is smoothed.
void drawClose(QPainter& p) {
    // The door frame and the door itself, then the arrow leaving through it.
    p.fillRect(QRect(2, 1, 8, 14), QColor(0x3a, 0x3a, 0x3a));
    p.fillRect(QRect(3, 2, 6, 13), QColor(0xa8, 0x6b, 0x32));
    p.fillRect(QRect(4, 3, 4, 5), QColor(0xc4, 0x8a, 0x52));
    p.fillRect(QRect(7, 8, 1, 2), QColor(0xf2, 0xd0, 0x4a));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kTick, 2.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // The shaft ends at x 13, past where the head starts at x 12, so the two overlap without a
    // gap; the head's tip lies on the image's right edge.
    p.drawLine(QPointF(8.5, 8.5), QPointF(13.0, 8.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kTick);
    p.drawPolygon(QPolygonF({QPointF(12, 5), QPointF(16, 8.5), QPointF(12, 12)}));
}

void drawLocateInTree(QPainter& p) {
    // Three nodes of a branch; the last one is picked out and pointed at.
    p.setPen(kOutline);
    p.drawLine(3, 4, 3, 12);
    p.drawLine(4, 8, 5, 8);
    p.drawLine(4, 12, 5, 12);
    p.fillRect(QRect(1, 1, 5, 4), QColor(0xf7, 0xd3, 0x4f));
    // A 1-pixel pen's outline of a QRect covers one pixel more to the right and below, so the 4x3
    // outline frames the 5x4 fill exactly.
    p.drawRect(QRect(1, 1, 4, 3));
    p.fillRect(QRect(6, 6, 5, 4), QColor(0xf7, 0xd3, 0x4f));
    p.drawRect(QRect(6, 6, 4, 3));
    p.fillRect(QRect(6, 10, 5, 5), QColor(0x3a, 0x6d, 0xe4));
    p.setPen(QColor(0x14, 0x30, 0x8c));
    p.drawRect(QRect(6, 10, 4, 4));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kCross);
    p.drawPolygon(QPolygonF({QPointF(11.5, 12.5), QPointF(15.5, 9), QPointF(15.5, 16)}));
}

void drawSearch(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x1e), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.0, 10.0), QPointF(14.5, 14.5));
    p.setPen(QPen(kOutline, 1.6));
    p.setBrush(QColor(0xcf, 0xe6, 0xfa));
    p.drawEllipse(QPointF(6.5, 6.5), 4.8, 4.8);
    p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap));
    // Arc angles are in sixteenths of a degree: the highlight starts at 100 degrees and sweeps 70,
    // over the lens's upper left.
    p.drawArc(QRectF(3.5, 3.5, 6, 6), 100 * 16, 70 * 16);
}

void drawTextLines(QPainter& p, std::initializer_list<int> rows) {
    for (int y : rows) p.fillRect(QRect(1, y, 14, 2), kTextLine);
}

void drawCheckBox(QPainter& p, QRect r) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(r, Qt::white);
    p.setPen(kOutline);
    // Shrinking by one pixel keeps the outline on the box's last row and column for the same
    // reason.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    drawTick(p, QPointF(r.left() + 2.0, r.top() + 2.5), 0.7);
}

void drawSheet(QPainter& p, QRect r) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(r, Qt::white);
    p.setPen(kOutline);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // One rule every 3 pixels, stopping short of the bottom border; for QRect(1, 1, 9, 11) the
    // bottom is 11, so rules fall at y 4 and 7.
    for (int y = r.top() + 3; y < r.bottom() - 1; y += 3)
        p.fillRect(QRect(r.left() + 2, y, r.width() - 4, 1), kTextLine);
}

QImage drawGlyph(ButtonGlyph glyph) {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The switch has no default: a glyph value without a case yields a blank transparent image.
    switch (glyph) {
        case ButtonGlyph::Close:
            drawClose(p);
            break;
        case ButtonGlyph::LocateInTree:
            drawLocateInTree(p);
            break;
        case ButtonGlyph::Search:
            drawSearch(p);
            break;
        case ButtonGlyph::DeleteOne:
            drawTextLines(p, {7});
            drawCross(p, QRectF(4, 3.5, 8, 9));
            break;
        case ButtonGlyph::DeleteAll:
            drawTextLines(p, {2, 7, 12});
            drawCross(p, QRectF(2.5, 1.5, 11, 13));
            break;
        case ButtonGlyph::CheckAll:
            drawCheckBox(p, QRect(0, 0, 9, 9));
            drawCheckBox(p, QRect(6, 6, 9, 9));
            break;
        case ButtonGlyph::Copy:
            drawSheet(p, QRect(1, 1, 9, 11));
            drawSheet(p, QRect(6, 4, 9, 11));
            break;
    }
    return image;
}

}  // namespace

QImage buttonGlyphImage(ButtonGlyph glyph) { return drawGlyph(glyph); }

QIcon buttonGlyph(ButtonGlyph glyph) { return QIcon(QPixmap::fromImage(drawGlyph(glyph))); }

}  // namespace veskoudc
