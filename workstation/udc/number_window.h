// The number window: a compound UDC number that the reader types or pastes, read into its
// parts as they type. Each part shows its kind in words, its text, the class of the
// classification that it names and that class's heading; errors and warnings follow with
// their columns, and the parts they fall in are marked. A part's class is shown in the
// navigator's tree on a double click or with the locate button.
//
// The reading is the classification core's (classification/notation_analysis.h); the
// classes are those of the navigator's database, read once, when the first number is read.
#pragma once

#include <QDialog>
#include <optional>

#include "classification/class_table.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace veskoudc {

class TTesForm;
class Workstation;

class TNumberForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int initialWidth = 640;
    static constexpr int initialHeight = 400;

    // The columns of PartsTree.
    enum Column { KindColumn, TextColumn, ClassColumn, HeadingColumn, ColumnCount };
    // On a row of PartsTree: the notation of the class that the row locates (empty when
    // none), and whether an error of the number falls in the row's part.
    static constexpr int LocateRole = Qt::UserRole;
    static constexpr int ErrorRole = Qt::UserRole + 1;
    // On an entry of MessageList: its column, counted from 1.
    static constexpr int ColumnRole = Qt::UserRole;

    // A window of navigator's, which is its parent and whose tree shows the parts' classes.
    TNumberForm(Workstation& workstation, TTesForm* navigator);

    // A part's kind in words, as the window shows it.
    static QString kindInWords(vesko::classification::PartKind kind);
    // An error or a warning of the analysis in the window's language.
    static QString problemInWords(const vesko::classification::NotationMessage& message);

    // Shows the window with number in NumberEdit, read at once.
    void showNumber(const QString& number);

    // Reads the text of NumberEdit into PartsTree and MessageList.
    void NumberEditChange();
    // Shows the class of the current row of PartsTree in the navigator's tree.
    void LocateButtonClick();
    // Puts NumberEdit's caret on the column of the current message, selecting its character.
    void MessageListDblClick();

    QLineEdit* NumberEdit;
    QTreeWidget* PartsTree;
    QListWidget* MessageList;
    // Says why the parts carry no classes, when the classification cannot be read.
    QLabel* NoClassesLabel;
    QPushButton* LocateButton;
    QPushButton* CloseButton;

protected:
    // Escape presses CloseButton.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The classes of the navigator's database, read the first time they are needed; null
    // when they cannot be read (NoClassesLabel then says why).
    const vesko::classification::ClassLookup* classes();
    void addParts(QTreeWidgetItem* parent, const std::vector<vesko::classification::NotationPart>& parts,
                  const std::vector<vesko::classification::NotationMessage>& errors);
    void addMessages(const std::vector<vesko::classification::NotationMessage>& messages, bool errors);
    void updateLocateButton();

    Workstation& workstation_;
    TTesForm* navigator_;
    std::optional<vesko::classification::ClassTable> classes_;
    bool classesRead_ = false;
};

}  // namespace veskoudc
