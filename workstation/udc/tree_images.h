// The pictures of the navigator's tree and index list: seven 16x16 images, drawn here.
//
//   0 blank                         (a node without references)
//   1 closed yellow folder          (state: a node with subordinates, closed)
//   2 open yellow folder            (state: open)
//   3 page of text                  (state: a node without subordinates)
//   4 a red box linked to two red boxes    (reference marker: synonym references)
//   5 a blue box linked to a red box       (reference marker: see references)
//   6 images 4 and 5 together              (reference marker: both kinds)
//
// A tree node shows its state image and its reference marker side by side; the index
// list shows the marker alone.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace veskoudc {

class TesImageList {
public:
    enum Index { Blank = 0, ClosedFolder, OpenFolder, TextPage, SynonymLinks, SeeLinks, BothLinks };
    static constexpr int count = 7;
    static constexpr int size = 16;

    // Image index (0 to 6) as a transparent 16x16 picture; any other index, the -1 of
    // "no image" included, gives the blank image 0. QImage needs no running application.
    static QImage image(int index);
    static QPixmap pixmap(int index);
    static QIcon icon(int index);

    // A tree node's picture, 32x16: the state image (1, 2 or 3) at the left and the
    // reference marker (-1, 4, 5 or 6) at the right, the right half left blank for -1 so
    // that the texts of all nodes start at the same place.
    static QPixmap nodePixmap(int stateIndex, int imageIndex);
};

}  // namespace veskoudc
