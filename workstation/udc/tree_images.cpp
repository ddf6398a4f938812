#include "udc/tree_images.h"

#include <QPainter>
#include <QPolygon>
#include <array>

namespace veskoudc {

namespace {

const QColor kFolderOutline(0x8a, 0x66, 0x10);
const QColor kFolderFront(0xf7, 0xd3, 0x4f);
const QColor kFolderBack(0xe0, 0xad, 0x2c);
const QColor kFolderLight(0xfc, 0xeb, 0x9e);
const QColor kPageOutline(0x6b, 0x6b, 0x6b);
const QColor kPageText(0x6f, 0x86, 0xb0);
const QColor kRedFill(0xe2, 0x3b, 0x2e);
const QColor kRedOutline(0x8c, 0x16, 0x0e);
const QColor kBlueFill(0x3a, 0x6d, 0xe4);
const QColor kBlueOutline(0x14, 0x30, 0x8c);
const QColor kLink(0x3c, 0x3c, 0x3c);

// A box covering exactly the pixels of r: an outline one pixel wide around the fill.
void box(QPainter& p, const QRect& r, const QColor& fill, const QColor& outline) {
    p.fillRect(r, fill);
    p.setPen(outline);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// A one-pixel line through the pixels from a to b (horizontal or vertical).
void link(QPainter& p, QPoint a, QPoint b) {
    p.setPen(kLink);
    p.drawLine(a, b);
}

void drawFolderBack(QPainter& p, const QColor& body) {
    box(p, QRect(1, 2, 6, 3), kFolderBack, kFolderOutline);  // the tab
    box(p, QRect(1, 4, 14, 10), body, kFolderOutline);
}

void drawClosedFolder(QPainter& p) {
    drawFolderBack(p, kFolderFront);
    p.setPen(kFolderLight);
    p.drawLine(2, 5, 13, 5);
}

void drawOpenFolder(QPainter& p) {
    drawFolderBack(p, kFolderBack);
    // The front flap, tilted forward.
    const QPolygon flap({QPoint(4, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)});
    p.setPen(kFolderOutline);
    p.setBrush(kFolderFront);
    p.drawPolygon(flap);
    p.setPen(kFolderLight);
    p.drawLine(5, 8, 13, 8);
}

void drawTextPage(QPainter& p) {
    const QPolygon page({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)});
    p.setPen(kPageOutline);
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    p.drawPolyline(QPolygon({QPoint(10, 1), QPoint(10, 4), QPoint(13, 4)}));
    p.setPen(kPageText);
    p.drawLine(5, 4, 8, 4);
    p.drawLine(5, 6, 11, 6);
    p.drawLine(5, 8, 11, 8);
    p.drawLine(5, 10, 11, 10);
    p.drawLine(5, 12, 9, 12);
}

// A red box at the top left linked to two red boxes below it at the right.
void drawSynonymLinks(QPainter& p) {
    box(p, QRect(1, 0, 6, 5), kRedFill, kRedOutline);
    link(p, QPoint(3, 5), QPoint(3, 13));
    link(p, QPoint(4, 8), QPoint(8, 8));
    link(p, QPoint(4, 13), QPoint(8, 13));
    box(p, QRect(9, 6, 6, 5), kRedFill, kRedOutline);
    box(p, QRect(9, 11, 6, 5), kRedFill, kRedOutline);
}

// A blue box at the top left linked to a red box below it at the right.
void drawSeeLinks(QPainter& p) {
    box(p, QRect(1, 1, 7, 6), kBlueFill, kBlueOutline);
    link(p, QPoint(4, 7), QPoint(4, 11));
    link(p, QPoint(5, 11), QPoint(7, 11));
    box(p, QRect(8, 8, 7, 6), kRedFill, kRedOutline);
}

// Both markers in one picture: at the left the blue box of image 5 with its red box, at
// the right the red box of image 4 with its two, each a little smaller.
void drawBothLinks(QPainter& p) {
    box(p, QRect(0, 0, 6, 6), kBlueFill, kBlueOutline);
    link(p, QPoint(2, 6), QPoint(2, 12));
    link(p, QPoint(3, 12), QPoint(3, 12));
    box(p, QRect(4, 10, 5, 5), kRedFill, kRedOutline);

    box(p, QRect(8, 0, 5, 4), kRedFill, kRedOutline);
    link(p, QPoint(10, 4), QPoint(10, 11));
    box(p, QRect(11, 5, 5, 4), kRedFill, kRedOutline);
    box(p, QRect(11, 10, 5, 4), kRedFill, kRedOutline);
}

QImage drawImage(int index) {
    QImage image(TesImageList::size, TesImageList::size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (index) {
        case TesImageList::ClosedFolder:
            drawClosedFolder(p);
            break;
        case TesImageList::OpenFolder:
            drawOpenFolder(p);
            break;
        case TesImageList::TextPage:
            drawTextPage(p);
            break;
        case TesImageList::SynonymLinks:
            drawSynonymLinks(p);
            break;
        case TesImageList::SeeLinks:
            drawSeeLinks(p);
            break;
        case TesImageList::BothLinks:
            drawBothLinks(p);
            break;
        default:
            break;
    }
    return image;
}

}  // namespace

QImage TesImageList::image(int index) {
    // Drawn once; QImage is plain memory, so the copies outlive any application object.
    static const std::array<QImage, count> images = [] {
        std::array<QImage, count> drawn;
        for (int i = 0; i < count; ++i) drawn[static_cast<size_t>(i)] = drawImage(i);
        return drawn;
    }();
    return index >= 0 && index < count ? images[static_cast<size_t>(index)] : images[Blank];
}

QPixmap TesImageList::pixmap(int index) { return QPixmap::fromImage(image(index)); }

QIcon TesImageList::icon(int index) { return QIcon(pixmap(index)); }

QPixmap TesImageList::nodePixmap(int stateIndex, int imageIndex) {
    QImage both(2 * size, size, QImage::Format_ARGB32_Premultiplied);
    both.fill(Qt::transparent);
    QPainter p(&both);
    p.drawImage(0, 0, image(stateIndex));
    p.drawImage(size, 0, image(imageIndex));
    p.end();
    return QPixmap::fromImage(both);
}

}  // namespace veskoudc
