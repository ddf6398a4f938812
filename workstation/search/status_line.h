// The status line of the search window without its widgets: the texts of the clock and of
// the time since the window was made, and the steps of the moving dot.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

namespace veskoudc {

// A time of day, or a span of time, as "hh:nn": hours and minutes in two digits each. A
// span of 100 hours or more shows all its hours.
QString hoursAndMinutes(int64_t milliseconds);

// The dot of the status line: at every tick it moves a pixel to the right, starting again at
// the left when it has passed the panel's right edge, and grows by a pixel each way until it
// is taller than the panel less 10 pixels, then shrinks until it is below 2 pixels high, and
// so on; it stays centred in the panel's height.
class MovingDot {
public:
    // The dot's next geometry in a panel of size panel, from its present geometry.
    QRect next(const QRect& dot, const QSize& panel);
    bool growing() const { return growing_; }

private:
    bool growing_ = true;
};

}  // namespace veskoudc
