// The program veskoudc: the workstation in its own process.
#include <QApplication>
#include <cstdio>

#include "veskoudc.h"

int main(int argc, char** argv) {
    // Without a display the platform plug-in would abort with a long story; say it in a line.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "veskoudc: no display to show its windows on (start it under X, or with xvfb-run)\n");
        return 2;
    }
    QApplication application(argc, argv);
    // Desktops match the windows with the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("veskoudc"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!veskoudcStart(arguments)) return 1;
    return QApplication::exec();
}
