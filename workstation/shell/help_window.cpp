/*
 * Help is an HTML text shown in one browser window per top-level window. The window is made on
 * first use as that window's direct child and found again by its object name. HelpKey filters
 * every key press of the application, so F1 opens the topic of the control or its nearest ancestor
 * that has one.
 */
#include "shell/help_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "shared_file.h"
#include "shell/controls.h"
#include "shell/workstation.h"

namespace veskoudc {

namespace {
constexpr const char* kHelpWindowName = "HelpWindow";
constexpr int kDefaultTopic = 1000;  // the navigator: the start of the help text

QTextBrowser* makeHelpWindow(QWidget* owner, const Workstation& workstation) {
    auto* window = new QWidget(owner, Qt::Window);
    window->setObjectName(QLatin1String(kHelpWindowName));
    window->resize(560, 480);
    auto* browser = makeControl<QTextBrowser>(window, "HelpBrowser", ControlKind::Memo);
    browser->setOpenLinks(true);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);

    // The file is HTML in UTF-8 whatever its name says.
    std::string html;
    if (vesko::readWholeFile(workstation.settings.helpFile, &html)) {
        browser->setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
    } else {
        // An unreadable file shows the workstation's message text followed by the path, in place
        // of the help.
        browser->setPlainText(workstation.message(143) + QString::fromStdString(workstation.settings.helpFile));
    }
    // The title comes from the HTML title element; it is empty for the plain-text fallback.
    window->setWindowTitle(browser->documentTitle());
    return browser;
}
}  // namespace

void showHelp(QWidget* owner, const Workstation& workstation, int topic) {
    QWidget* top = owner->window();
    auto* window = top->findChild<QWidget*>(QLatin1String(kHelpWindowName), Qt::FindDirectChildrenOnly);
    QTextBrowser* browser = window ? window->findChild<QTextBrowser*>() : makeHelpWindow(top, workstation);
    // Anchors are named by topic numbers; a topic of 0 or below opens kDefaultTopic.
    browser->scrollToAnchor(QString::number(topic > 0 ? topic : kDefaultTopic));
    browser->window()->show();
    browser->window()->raise();
    browser->window()->activateWindow();
}

HelpKey::HelpKey(const Workstation& workstation, QObject* parent) : QObject(parent), workstation_(workstation) {
    qApp->installEventFilter(this);
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) return false;
    QWidget* control = qobject_cast<QWidget*>(watched);
    // Non-widgets and F1 within the help window pass through unhandled.
    if (!control || control->window()->objectName() == QLatin1String(kHelpWindowName)) return false;
    int topic = 0;
    // The search climbs from the control to its window and stops at the first non-zero topic. For
    // example, a button with 0 inside a panel with 205 gives 205.
    for (QWidget* w = control; w && topic == 0; w = w->isWindow() ? nullptr : w->parentWidget()) topic = helpTopic(w);
    // Returning true consumes the F1, so the control never sees it.
    showHelp(control, workstation_, topic);
    return true;
}

}  // namespace veskoudc
