#include "tests/window_test_support.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace veskoudc::testing {

void answerNextModal(std::function<void(QWidget* modal)> answer) {
    // Polls until the modal window is up: exec() starts its loop after this returns.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start();
}

void saveScreenshot(QWidget* window, const QString& name) {
    QDir().mkpath(QStringLiteral(VESKO_SCREENSHOT_DIR));
    window->grab().save(QStringLiteral(VESKO_SCREENSHOT_DIR "/%1.png").arg(name));
}

MessageList numberedMessages() {
    std::vector<std::string> lines;
    for (int n = 0; n < 737; ++n) lines.push_back("m" + std::to_string(n));
    return MessageList(std::move(lines));
}

QString sampleDataDirectory() { return QStringLiteral(VESKO_DATA_DIR); }

}  // namespace veskoudc::testing
