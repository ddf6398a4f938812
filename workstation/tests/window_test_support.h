// Helpers of the window tests: controls by name, answers to modal windows, screenshots.
#pragma once

#include <QString>
#include <QTest>
#include <QWidget>
#include <functional>

#include "base/messages.h"

namespace veskoudc::testing {

// A message file of 736 lines whose line n reads "m<n>", so that a text shows which
// message it came from.
MessageList numberedMessages();

// The control of window named name, of Qt class W; fails the test when it is missing.
template <class W>
W* control(QWidget* window, const char* name) {
    W* found = window->findChild<W*>(QString::fromLatin1(name));
    if (!found)
        QTest::qFail(qPrintable(QStringLiteral("no control %1 in %2").arg(QLatin1String(name), window->objectName())),
                     __FILE__, __LINE__);
    return found;
}

// Runs answer on the next modal window (a dialog or message box run with exec()) once
// it is active; call it before the action that opens the window.
void answerNextModal(std::function<void(QWidget* modal)> answer);

// Saves window as build/screenshots/NAME.png for a person to look at.
void saveScreenshot(QWidget* window, const QString& name);

// The data directory of the build: sample databases with the workstation's files.
QString sampleDataDirectory();

}  // namespace veskoudc::testing
