// Message boxes of the workstation: warnings (caption message 138, warning icon) and
// start-up errors (caption message 140, error icon), run modally; and the handler that
// shows the libraries' messages on the window thread, whatever thread reports them.
#pragma once

#include <QString>

class QWidget;

namespace veskoudc {

class Workstation;

void showWarning(QWidget* parent, const Workstation& workstation, const QString& text);
void showStartupError(QWidget* parent, const Workstation& workstation, const QString& text);

// Routes the messages of the database library and of the engine core that the program
// links to message boxes. Call it on the window thread once a QApplication exists.
void installLibraryMessageHandler();

}  // namespace veskoudc
