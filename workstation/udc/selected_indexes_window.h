// The selected-indexes window: every chosen index, sorted, with commands to delete one
// or all of them, to show the chosen notations as one line of text and to copy that line
// to the clipboard, which is what the line is for.
//
// The list scrolls sideways by itself, so there is no ScrollBarUdcSel under it.
#pragma once

#include <QDialog>

#include "classification/chosen_indexes.h"

class QAction;
class QFrame;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace veskoudc {

class TTesForm;
class Workstation;

class TSelForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int initialWidth = 394;
    static constexpr int initialHeight = 360;
    static constexpr int bottomPanelHeight = 41;

    // A window of navigator's, which is its parent: the list shows the navigator's chosen
    // indexes (following their `changed` signal) and the commands delete from them.
    TSelForm(Workstation& workstation, TTesForm* navigator);

    QListWidget* SelectListBox;
    // Shown above the bottom panel, over the foot of the list, when the notations are
    // shown as one line.
    QLineEdit* EditIndex;
    // At the right end of EditIndex: copies the line to the clipboard.
    QAction* CopyLineAction;
    // Beside it: reads the line in the navigator's number window.
    QAction* ReadLineAction;
    QFrame* PanelAA;
    QPushButton* BitBtnExit;
    QPushButton* SpeedButtonIndex;
    QPushButton* BitBtnDel;
    QPushButton* BitBtnDELALL;

    // Keeps EditIndex as wide as PanelAA less 4 pixels, just above it.
    void PanelAAResize();

    // Deletes the current entry and forgets its index among the chosen ones; the entry at
    // its place, or else the last one, becomes current.
    void BitBtnDelClick();
    // The Delete key deletes the current entry, with or without modifiers; true when the
    // key was taken.
    bool SelectListBoxKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Deletes every entry.
    void BitBtnDELALLClick();
    // Shows (button down) or hides (button up) the chosen notations as one line in
    // EditIndex. With nothing chosen the button stays up.
    void SpeedButtonIndexClick();
    // Puts the line of notations shown in EditIndex on the clipboard.
    void CopyLineActionClick();
    // The line of notations: one space, then each entry's notation followed by one space.
    QString notationLine() const;
    // Closes the window and reads the line in EditIndex, as the reader may have edited
    // it, in the number window.
    void ReadLineActionClick();
    // Marks EditIndex when its line does not read as a UDC number: a warning colour and
    // the first error as its hint.
    void EditIndexChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape presses BitBtnExit.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Fills the list with the chosen indexes' entries.
    void showChosen();
    // The notation in a record of the classification, for the deletion rules.
    ChosenIndexes::RecordedNotation recordedNotation() const;
    // After a deletion: the line of notations goes when nothing is chosen any more.
    void afterDeletion();

    Workstation& workstation_;
    TTesForm* navigator_;
};

}  // namespace veskoudc
