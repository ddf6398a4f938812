// What the files of the search window (search_window*.cpp) share: its fonts, the hints of
// its controls and the rule that tells a typed character from a control key. No other
// file includes it.
#pragma once

#include <QFont>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include "shell/controls.h"

namespace veskoudc::search_window_parts {

inline constexpr int kFontPixels = 15;

// A hint is shown as the control's tool tip and, through its status tip, in the status line.
inline void setHint(QWidget* control, const char* hint) {
    control->setToolTip(QString::fromLatin1(hint));
    control->setStatusTip(QString::fromLatin1(hint));
}

inline QFont plainFont() { return windowFont(QStringLiteral("Arial"), kFontPixels); }
inline QFont boldFont() { return windowFont(QStringLiteral("Arial"), kFontPixels, true); }

// A typed character (not a control key such as Escape or Enter).
inline bool isTypedCharacter(const QKeyEvent* event) {
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace veskoudc::search_window_parts
