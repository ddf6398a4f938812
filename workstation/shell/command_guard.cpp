/*
 * Runs a command and turns any exception that escapes it into a warning box over the window. The
 * box shows a fixed translated prefix and then the cause.
 */
#include "shell/command_guard.h"

#include <QCoreApplication>
#include <QString>
#include <exception>
#include <new>

#include "shell/message_box.h"

namespace veskoudc {

namespace {
void showFailure(QWidget* window, const Workstation& workstation, const QString& what) {
    showWarning(window, workstation, QCoreApplication::translate("veskoudc::CommandGuard", "Команда не выполнена: ") + what);
}
}  // namespace

void runGuarded(QWidget* window, const Workstation& workstation, const std::function<void()>& command) {
    try {
        command();
    } catch (const std::bad_alloc&) {
        // This catch comes before std::exception, from which bad_alloc derives, so memory failures
        // get their own fixed text and not the library's what().
        showFailure(window, workstation, QCoreApplication::translate("veskoudc::CommandGuard", "не хватило памяти"));
    } catch (const std::exception& failure) {
        showFailure(window, workstation, QString::fromLocal8Bit(failure.what()));
    } catch (...) {
        showFailure(window, workstation, QCoreApplication::translate("veskoudc::CommandGuard", "неизвестная ошибка"));
    }
}

}  // namespace veskoudc
