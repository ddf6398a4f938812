// The related-indexes window: the indexes that the index at hand refers to (its see or
// its synonym references), each with a check box that chooses the index at once.
//
// The list scrolls sideways by itself, so there is no PanelDown with ScrollBarUdc under it.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace veskoudc {

class Workstation;

class TTesSubTerm : public QDialog {
    Q_OBJECT
public:
    static constexpr int initialWidth = 385;
    static constexpr int initialHeight = 374;
    static constexpr int bottomPanelHeight = 41;

    TTesSubTerm(Workstation& workstation, QWidget* parent);

    QListWidget* SubCheckListBox;
    QPushButton* BitBtnExit;
    QPushButton* SpeedButtonCheck;
    QPushButton* BitBtnIgnore;

protected:
    // Escape presses BitBtnIgnore.
    void keyPressEvent(QKeyEvent* event) override;

private:
    Workstation& workstation_;
};

}  // namespace veskoudc
