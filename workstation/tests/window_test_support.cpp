/*
 * Support for window tests. Modal dialogs are answered by polling for the active modal widget,
 * screenshots are written under the build's screenshot directory with a per-language suffix, and
 * numbered messages make each text's source line visible.
 */
#include "tests/window_test_support.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include "base/settings.h"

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

const std::vector<std::string>& screenshotLanguages() {
    static const std::vector<std::string> languages{kRussian, kEnglish};
    return languages;
}

bool saveScreenshot(QWidget* window, const QString& name, const std::string& language) {
    QDir().mkpath(QStringLiteral(VESKO_SCREENSHOT_DIR));
    // Russian gets no suffix, so its screenshot keeps the plain name.
    const QString suffix = language == kRussian ? QString() : QLatin1Char('.') + QString::fromStdString(language);
    return window->grab().save(QStringLiteral(VESKO_SCREENSHOT_DIR "/%1%2.png").arg(name, suffix));
}

MessageList numberedMessages() {
    std::vector<std::string> lines;
    // Lines m0 through m736.
    for (int n = 0; n < 737; ++n) lines.push_back("m" + std::to_string(n));
    return MessageList(std::move(lines));
}

QString sampleDataDirectory() { return QStringLiteral(VESKO_DATA_DIR); }

}  // namespace veskoudc::testing
