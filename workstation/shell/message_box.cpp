/*
 * Shows the workstation's modal message boxes and routes both libraries' message callbacks to
 * them. showBox makes and runs each box, and showLibraryMessage first moves a report from any
 * thread onto the application's thread.
 */
#include "shell/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "isis32.h"
#include "message.h"
#include "shell/workstation.h"

namespace veskoudc {

namespace {
void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    // With a parent, the box blocks only that window; with none, it blocks every window of the
    // application.
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
}

void showLibraryMessage(const char* caption, const char* text) {
    QString title = fromWindowText(caption ? caption : "");
    QString body = fromWindowText(text ? text : "");
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    // Widgets may be made only on the application's thread, so a worker's report is queued there
    // with copies of both texts. Without an application the report is dropped.
    if (QThread::currentThread() == application->thread()) {
        showBox(QApplication::activeWindow(), QMessageBox::Warning, title, body);
    } else {
        // A worker thread does not wait for the reader to answer.
        QMetaObject::invokeMethod(
            application, [title, body] { showBox(QApplication::activeWindow(), QMessageBox::Warning, title, body); },
            Qt::QueuedConnection);
    }
}
}  // namespace

void showWarning(QWidget* parent, const Workstation& workstation, const QString& text) {
    showBox(parent, QMessageBox::Warning, workstation.message(138), text);
}

void showStartupError(QWidget* parent, const Workstation& workstation, const QString& text) {
    showBox(parent, QMessageBox::Critical, workstation.message(140), text);
}

void installLibraryMessageHandler() {
    isis32_set_message_handler(showLibraryMessage);
    vesko::setMessageHandler(showLibraryMessage);
}

}  // namespace veskoudc
