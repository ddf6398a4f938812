// The navigator over the Universal Decimal Classification: the workstation's main window.
//
// On the right a column of buttons; filling the rest two tabs: the tree of indexes, opened
// branch by branch, and the index list of the records that a fragment search found. The
// tree and the list share one pop-up menu.
//
// Some behaviours come with Qt's controls and need no extra controls of their own:
// - the check column beside the tree is the tree items' own check boxes, so there is no
//   UdcTreeCheckListBox kept row by row beside the tree, nor its PanelCheckTree and
//   PanelStub: a node carries its mark wherever it scrolls, opens or closes, and the
//   marking rule of the check column runs when the reader changes a node's check box;
// - the lists scroll sideways by themselves, so there is no PanelDown with ScrollBarUdc
//   under the index list.
//
// Tree nodes: the text is the notation, one space and the heading (plain text, cut to
// 255 characters); Qt::UserRole holds the node's position in IndexTable,
// Qt::UserRole + 1 its reference marker (-1, 4, 5 or 6) and Qt::UserRole + 2 its state
// image (1 closed with subordinates, 2 open, 3 without subordinates); the icon shows
// both. A node with subordinates not yet read has one child "temp" without data.
//
// Index list entries: the notation, one space and the heading, with the record's MFN as
// Qt::UserRole, the reference marker as icon and a check box.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "classification/chosen_indexes.h"
#include "classification/classification.h"
#include "udc/record_contents_window.h"
#include "classification/navigator_tables.h"

class QLabel;
class QMenu;
class QAction;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace veskoudc {

class FragmentSearch;
class TFormUdcMsg;
class TNumberForm;
class TSelForm;
class TTesSubTerm;
class Workstation;
namespace navigator_parts {
class PendingNode;
}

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

    // The windows that the navigator shows: the selected indexes, the related indexes and
    // the record contents (each made with the navigator as its parent), and the search
    // window of the fragment button. A window not given is not shown.
    void setCompanionWindows(TSelForm* selected, TTesSubTerm* related, TFormUdcMsg* contents);
    void setFragmentSearch(FragmentSearch* search) { fragmentSearch_ = search; }
    // The number window (made with the navigator as its parent), where a UDC number is
    // read into its parts; not shown when not given.
    void setNumberWindow(TNumberForm* window);

    // Says on the tree's page why the navigator stays empty: no database could be opened.
    void showNothingOpened(const QString& reason);

    // What the search window's queries found: a query starting empties FoundMfnList and
    // the index list, a query run puts its MFNs into FoundMfnList.
    void queryStarted();
    void setFoundMfns(const std::vector<int32_t>& mfns) { tables_.FoundMfnList = mfns; }

    // The navigator's tables: the search window fills FoundMfnList.
    NavigatorTables& tables() { return tables_; }
    const NavigatorTables& tables() const { return tables_; }
    // The chosen indexes: the navigator's marking rules change them, the selected-indexes
    // window shows and deletes their entries, and the navigator follows their changes.
    ChosenIndexes& chosen() { return chosen_; }
    const ChosenIndexes& chosen() const { return chosen_; }
    // The classification on the searched database's space.
    ClassificationReader classification() const;

    // The tree (Qt's itemExpanded and itemCollapsed signals run the pairs of handlers).
    // BuildTree runs once, when start-up has opened the databases: it empties the tables,
    // the tree and the index list and builds the top level from "U=.".
    void BuildTree();
    // Opens a node, reading its subordinates the first time (sorted for display).
    void UdcTreeViewExpanding(QTreeWidgetItem* node);
    void UdcTreeViewCollapsing(QTreeWidgetItem* node);
    void UdcTreeViewExpanded(QTreeWidgetItem* node);
    void UdcTreeViewCollapsed(QTreeWidgetItem* node);
    // Gives the tree back its start-up state; subordinates read since are forgotten.
    void TreeInitBitBtnClick();
    // A press on the tree's viewport at position: the right button selects the node there
    // and decides whether the pop-up menu may open (popupAllowed).
    void UdcTreeViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    bool popupAllowed() const { return popupAllowed_; }
    // Shows the index of a notation (window text) in the tree, opening the branches down
    // to it. A notation whose parents cannot be found is reported ("Верхний индекс у ...
    // не найден", caption "Внимание!"), and so is one longer than a term key holds.
    void LocateIndex(const std::string& notation);

    // The index list.
    // Adds an entry for every record of FoundMfnList, then empties it; "Стоп" ends it.
    void FillIndexList();
    // Empties the index list and the query shown above it.
    void clearIndexList();
    void SpeedButtonStopClick();
    // The marking rule of the index list, for its current entry.
    void TesCheckListBoxClickCheck();
    void TesCheckListBoxDblClick();
    void TesCheckListBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    // Shows the current entry's index in the tree.
    void BitBtnExitClick();

    // Related indexes and fragment selection.
    // The synonym (field 11) and see references (field 10) of the index at hand in the
    // related-indexes window; OK there shows the current related index in the tree.
    void BitBtnSinonimClick();
    void BitBtnSeeClick();
    // Runs the search window modally and fills the index list from what it found.
    void BitBtnEnterClick();
    // The reader brought a tab to the front (changes made by the navigator itself do not
    // come here): the tree's marks are synced, and an empty index list asks for a search.
    void PageControlUdcChange();
    // The related marking rule for an entry (notation, one space, text) of the
    // related-indexes window that the reader marked or unmarked.
    void chooseRelatedIndex(const std::string& entryText, bool marked);

    // The chosen indexes.
    // The marking rule of the check column, for a node whose check box the reader changed.
    void UdcTreeCheckListBoxClickCheck(QTreeWidgetItem* node);
    // The check-column sync: when CachedTopRow is -1, every node's check box is set to
    // whether its notation is chosen; then CachedTopRow is 0.
    void UdcTreeViewGetImageIndex();
    // Every node's check box set again from the chosen indexes: after any change of them.
    void refreshTreeMarks();
    // SelectedCounter: ButtonSelected's caption shows the number of chosen entries.
    void updateSelectedCounter();
    // Shows the selected-indexes window when an index is chosen.
    void ButtonSelectedClick();
    // Shows the number window: as it was left (ButtonNumber), or reading number.
    void ButtonNumberClick();
    void showNumberWindow(const QString& number);

    // Entries of the index list, for the companion windows: the first entry whose text is
    // text or whose notation is notation (null when none), and setting a mark without
    // running the index list's marking rule.
    QListWidgetItem* entryWithText(const std::string& text) const;
    QListWidgetItem* entryWithNotation(const std::string& notation) const;
    void setEntryMark(QListWidgetItem* entry, bool marked);

    // Record contents and the database description in the record-content window, as the
    // database's display format shows them.
    void FullDiscrClick();
    void ButtonRecClick();
    void ButtonBDClick();

    // Set by "Стоп": ends a running FillIndexList.
    bool StopRequested = false;
    // The tree's check boxes need a sync (UdcTreeViewGetImageIndex) when -1. With the
    // check column made of the nodes' own check boxes it no longer holds a row: a node
    // carries its mark as it scrolls, opens and closes, and only a change of the chosen
    // indexes can leave marks behind.
    int CachedTopRow = 0;

    // The button column, top to bottom.
    QPushButton* ButtonSelected;
    QPushButton* ButtonRec;
    QPushButton* BitBtnSinonim;
    QPushButton* BitBtnSee;
    QPushButton* TreeInitBitBtn;
    QPushButton* ButtonBD;
    QPushButton* ButtonNumber;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // FormShow: the tree's marks are brought in step with the chosen indexes.
    void showEvent(QShowEvent* event) override;
    // FormClose: the navigator's tables are freed and the window with them, which ends
    // the workstation.
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* makeButtonColumn();
    QWidget* makeTreePage();
    QWidget* makeIndexListPage();
    void connectHandlers();
    // The counter, the tree's marks and the index list's marks follow the chosen indexes.
    void followChosenIndexes();

    // A node for the index of notation whose record is on the record shelf, at position
    // data of IndexTable, with its marker, state image, check box and "temp" child.
    QTreeWidgetItem* makeNode(const std::string& text, int32_t data, int image, int state);
    // Reads the record of a subordinate's pending node (navigator_parts::PendingNode) and
    // gives the node its heading, marker, state image and "temp" child. A node whose
    // record cannot be had keeps its notation alone, without subordinates.
    void fillPendingNode(QTreeWidgetItem* node);
    friend class navigator_parts::PendingNode;
    void setNodeState(QTreeWidgetItem* node, int state);
    const QIcon& nodeIcon(int state, int image);
    const QIcon& markerIcon(int image);
    // The notation and the MFN of a node.
    std::string nodeNotation(const QTreeWidgetItem* node) const;
    // Selects node and brings the tree's tab to the front.
    void showNode(QTreeWidgetItem* node);
    void showTreeTab();
    void reportMissingParent(const std::string& notation);
    void reportLongNotation(const std::string& notation);
    // A wide class's continuation records end early: mfn's link to the next is damaged.
    void reportDamagedContinuation(int32_t mfn);

    // The text of an index list entry as window text.
    std::string entryText(const QListWidgetItem* entry) const;
    // Brings a tab to the front without PageControlUdcChange taking it for the reader's.
    void showTab(QWidget* page);
    // The related-indexes window for field tag (SynonymTag or SeeTag) of the index at hand.
    void showRelatedIndexes(int tag);
    // The MFN of the index at hand on the tab in front: the selected node or the current
    // entry of the index list; 0 when there is none.
    int32_t indexAtHand() const;
    // Shows text in the record-content window, modally, under caption.
    void showRecordContents(const QString& caption, const RecordContents::Text& text);
    void indexListItemChanged(QListWidgetItem* entry);
    void treeItemChanged(QTreeWidgetItem* node);

    Workstation& workstation_;
    NavigatorTables tables_;
    ChosenIndexes chosen_;
    QPointer<TSelForm> selectedWindow_;
    QPointer<TTesSubTerm> relatedWindow_;
    QPointer<TFormUdcMsg> contentsWindow_;
    QPointer<TNumberForm> numberWindow_;
    FragmentSearch* fragmentSearch_ = nullptr;
    bool popupAllowed_ = false;
    bool listPopupAllowed_ = false;
    bool filling_ = false;
    // Loops that let window messages run notice by these whether the reader changed the
    // tree meanwhile: treeChanges_ counts every node added or deleted, treeResets_ every
    // time all nodes were deleted (so no node pointer held from before stays valid).
    uint64_t treeChanges_ = 0;
    uint64_t treeResets_ = 0;
    // Compared by address only: events may arrive while the window is being destroyed.
    QWidget* treeViewport_ = nullptr;
    QWidget* listViewport_ = nullptr;
    std::array<QIcon, 4 * 4> nodeIcons_;
    std::array<QIcon, 4> markerIcons_;
};

}  // namespace veskoudc
