// The pictures of the search window, drawn in code so that the program carries no image
// files: the faces of the result display, the guiding hands and the moving dot of the
// status line.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace veskoudc {

inline constexpr int kFacePictureSize = 20;
inline constexpr int kHandPictureSize = 16;

// A smiling face (the query found something) and a sad one (it found nothing), square of
// kFacePictureSize pixels. devicePixelRatio > 1 draws them sharp on a high-density screen.
QPixmap happyFacePicture(qreal devicePixelRatio = 1);
QPixmap sadFacePicture(qreal devicePixelRatio = 1);

// A hand pointing right and one pointing up with the index finger, square of
// kHandPictureSize pixels, transparent around the hand.
QPixmap handRightPicture(qreal devicePixelRatio = 1);
QPixmap handUpPicture(qreal devicePixelRatio = 1);

// A red disc filling the widget's rectangle, transparent around it.
class RedCircle : public QWidget {
    Q_OBJECT
public:
    explicit RedCircle(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace veskoudc
