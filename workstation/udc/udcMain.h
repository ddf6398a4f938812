// The navigator over the Universal Decimal Classification: the workstation's main window.
//
// On the right a column of buttons; filling the rest two tabs: the tree of indexes, opened
// branch by branch, and the index list of the records that a fragment search found. The
// tree and the list share one pop-up menu.
//
// Some behaviours come with Qt's controls and need no extra controls of their own:
// - the check column beside the tree is the tree items' own check boxes, so there is no
//   UdcTreeCheckListBox kept row by row beside the tree, nor its PanelCheckTree and
//   PanelStub;
// - the lists scroll sideways by themselves, so there is no PanelDown with ScrollBarUdc
//   under the index list.
#pragma once

#include <QWidget>

class QLabel;
class QMenu;
class QAction;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace veskoudc {

class Workstation;

class TTesForm : public QWidget {
    Q_OBJECT
public:
    // The window opens at 640x480: room for the button column and a tree of a few
    // levels of headings without scrolling sideways.
    static constexpr int initialWidth = 640;
    static constexpr int initialHeight = 480;

    explicit TTesForm(Workstation& workstation);
    // Deletes the companion windows made with this one as their parent before anything
    // of this window goes, since they work on its tables and controls.
    ~TTesForm() override;

    // Says on the tree's page why the navigator stays empty: no database could be opened.
    void showNothingOpened(const QString& reason);

    // The button column, top to bottom.
    QPushButton* ButtonSelected;
    QPushButton* ButtonRec;
    QPushButton* BitBtnSinonim;
    QPushButton* BitBtnSee;
    QPushButton* TreeInitBitBtn;
    QPushButton* ButtonBD;

    QTabWidget* PageControlUdc;
    QWidget* TabSheetTree;
    QTreeWidget* UdcTreeView;
    QLabel* NoDatabaseLabel;  // hidden while the databases are open
    QWidget* TabSheetCheckBox;
    QLabel* LabelMsg;
    QPushButton* SpeedButtonStop;
    QPushButton* BitBtnEnter;
    QPushButton* BitBtnExit;
    QListWidget* TesCheckListBox;

    // Shared by the tree and the index list.
    QMenu* PopupMenuUdc;
    QAction* FullDiscr;

private:
    QWidget* makeButtonColumn();
    QWidget* makeTreePage();
    QWidget* makeIndexListPage();

    Workstation& workstation_;
};

}  // namespace veskoudc
