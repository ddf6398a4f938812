// Helpers of the window tests: controls by name, answers to modal windows, screenshots.
#pragma once

#include <QString>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "base/messages.h"

namespace veskoudc {
class Workstation;
}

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

// The languages that the window tests save screenshots in: the windows' own, Russian,
// first, then English.
const std::vector<std::string>& screenshotLanguages();

// Saves window as build/screenshots/NAME.png for a person to look at, or in a language
// other than Russian as NAME.LANGUAGE.png beside it, so that the two can be compared.
// False when the file could not be written.
bool saveScreenshot(QWidget* window, const QString& name, const std::string& language);

// The data directory of the build: sample databases with the workstation's files.
QString sampleDataDirectory();

// The following need the workstation's core (the window tests have it, the tests of the
// program through veskoudcStart choose the language by its option instead).

// Runs scene once in each screenshot language, in order, with the workstation's
// translations of that language installed, so that the windows scene makes speak it;
// afterwards the windows show their own texts again.
void inEachLanguage(const std::function<void(const std::string& language)>& scene);

// The sample's message file in language (VESKOMSG.TXT or its language's file).
MessageList sampleMessages(const std::string& language);

// Opens the sample classification of language into workstation as the program does in
// that language: its message file and its catalogue. False when they cannot be opened.
bool openSample(Workstation& workstation, const std::string& language);

}  // namespace veskoudc::testing
