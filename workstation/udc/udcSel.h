// The selected-indexes window: every chosen index, sorted, with commands to delete one
// or all of them and to show the chosen notations as one line of text ready to copy.
//
// The list scrolls sideways by itself, so there is no ScrollBarUdcSel under it.
#pragma once

#include <QDialog>

class QFrame;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace veskoudc {

class Workstation;

class TSelForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int initialWidth = 394;
    static constexpr int initialHeight = 360;
    static constexpr int bottomPanelHeight = 41;

    TSelForm(Workstation& workstation, QWidget* parent);

    QListWidget* SelectListBox;
    // Shown above the bottom panel, over the foot of the list, when the notations are
    // shown as one line.
    QLineEdit* EditIndex;
    QFrame* PanelAA;
    QPushButton* BitBtnExit;
    QPushButton* SpeedButtonIndex;
    QPushButton* BitBtnDel;
    QPushButton* BitBtnDELALL;

    // Keeps EditIndex as wide as PanelAA less 4 pixels, just above it.
    void PanelAAResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape presses BitBtnExit.
    void keyPressEvent(QKeyEvent* event) override;

private:
    Workstation& workstation_;
};

}  // namespace veskoudc
