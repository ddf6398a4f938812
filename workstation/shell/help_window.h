// The help window: the help file, an HTML text with one anchor per topic number, shown
// at a topic. One help window serves the whole workstation; F1 opens it at the topic of
// the control that has the focus (or of the nearest control above it that has one).
#pragma once

#include <QObject>
#include <string>

class QWidget;

namespace veskoudc {

class Workstation;

// Shows the help window (a child window of owner's window) at topic. A help file that
// cannot be read is said so in the window.
void showHelp(QWidget* owner, const Workstation& workstation, int topic);

// Watches the application's key presses for F1 while it lives.
class HelpKey : public QObject {
    Q_OBJECT
public:
    HelpKey(const Workstation& workstation, QObject* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Workstation& workstation_;
};

}  // namespace veskoudc
