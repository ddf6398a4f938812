#include "search/status_line.h"

namespace veskoudc {

namespace {
constexpr int kRestartLeft = 2;
constexpr int kTallestBelowPanel = 10;  // the dot grows until taller than the panel less this
constexpr int kSmallest = 2;            // and shrinks until lower than this
}  // namespace

QString hoursAndMinutes(int64_t milliseconds) {
    const int64_t minutes = milliseconds < 0 ? 0 : milliseconds / 60000;
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QRect MovingDot::next(const QRect& dot, const QSize& panel) {
    int left = dot.x() + 1;
    if (left > panel.width()) left = kRestartLeft;
    int width = dot.width();
    int height = dot.height();
    if (growing_) {
        ++width;
        ++height;
        if (height > panel.height() - kTallestBelowPanel) growing_ = false;
    } else {
        --width;
        --height;
        if (height < kSmallest) growing_ = true;
    }
    // Centred: (panel height - dot height) / 2, rounded toward zero.
    return QRect(left, (panel.height() - height) / 2, width, height);
}

}  // namespace veskoudc
