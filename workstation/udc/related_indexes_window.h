// The related-indexes window: the indexes that the index at hand refers to (its see or
// its synonym references), each with a check box that chooses the index at once.
//
// The navigator fills the window and shows it; the marks run the related marking rule,
// which the navigator keeps with the other rules of the chosen indexes.
//
// The list scrolls sideways by itself, so there is no PanelDown with ScrollBarUdc under it.
#pragma once

#include <QDialog>
#include <string>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace veskoudc {

class TTesForm;
class Workstation;

class TTesSubTerm : public QDialog {
    Q_OBJECT
public:
    static constexpr int initialWidth = 385;
    static constexpr int initialHeight = 374;
    static constexpr int bottomPanelHeight = 41;

    // A window of navigator's, which is its parent and whose chosen indexes it changes.
    TTesSubTerm(Workstation& workstation, TTesForm* navigator);

    // Filling the list: an entry's text (window text) carries the position of its
    // notation in RelatedIndexes; the list keeps the entries sorted by text. Emptying
    // raises SpeedButtonCheck, since no entry of a new list is marked by it.
    void clearEntries();
    void addEntry(const std::string& text, int position, bool marked);

    // The related marking rule for the current entry, then the counter update.
    void SubCheckListBoxClickCheck();
    // Turns the current entry's mark over and runs the rule for it.
    void SubCheckListBoxDblClick();
    // Marks every entry (button down) or unmarks every entry (button up), in list order,
    // running the rule for each.
    void SpeedButtonCheckClick();

    QListWidget* SubCheckListBox;
    QPushButton* BitBtnExit;
    QPushButton* SpeedButtonCheck;
    QPushButton* BitBtnIgnore;

protected:
    // FormShow: the list shows the start of its entries.
    void showEvent(QShowEvent* event) override;
    // Escape presses BitBtnIgnore.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Sets an entry's mark without taking it for the reader's.
    void setMark(QListWidgetItem* entry, bool marked);
    void entryChanged(QListWidgetItem* entry);

    Workstation& workstation_;
    TTesForm* navigator_;
};

}  // namespace veskoudc
