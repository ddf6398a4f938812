// The search window TWRmainform: the search types and the term dictionary on the left, the
// query and the history of queries on the right, the status line at the bottom. It is
// created once at start-up and shown modally whenever the navigator asks for a fragment
// of the classification (FragmentSearch); what a query finds leaves it by mfnsFound. Its
// controls are members named as the controls themselves.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "search/dictionary_pager.h"
#include "search/fragment_search.h"
#include "search/full_display.h"
#include "search/guiding_hand.h"
#include "search/query_history.h"
#include "search/query_builder.h"
#include "search/search_types.h"
#include "search/status_line.h"

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace veskoudc {

class RedCircle;
class TIntList;
class TMySearchForm;
class Workstation;

class TWRmainform : public QDialog, public FragmentSearch {
    Q_OBJECT
public:
    // Over the databases of the workstation as they are: the search types of an opened
    // database are loaded, and without one the window shows its first items.
    TWRmainform(Workstation& workstation, QWidget* parent);
    ~TWRmainform() override;

    // The progress window that runs the queries; without one the window makes its own.
    void setProgressWindow(TMySearchForm* window) { progressWindow_ = window; }

    // The history of queries, and its rows shown in QueryGrid.
    QueryHistory& history() { return history_; }
    void showHistory();

    // FragmentSearch.
    int currentSearchType() const override;
    void setSearchKey(const QString& key) override;
    void searchFragment() override;
    QString currentQueryText() const override;

    // Drag and drop onto the term grid (a drag's source and the grid row under the mouse,
    // -1 for none): whether the drop is taken there, and the drop itself. The term grid
    // takes a dictionary row and a history row whose number is set.
    bool TermGridDragOver(const QObject* source, int row) const;
    void TermGridDragDrop(const QObject* source, int row);

    // The result display beside the run button: the count found with a happy face (a sad
    // one for 0), or nothing. Every change to the query clears it.
    void showResultCount(int count);
    void clearResultDisplay();

signals:
    // A query starts to run: what the last one found is gone.
    void queryStarted();
    // A query has run and found mfns (ascending).
    void mfnsFound(const std::vector<int32_t>& mfns);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* createSearchPage();
    QWidget* createDictionaryArea(QWidget* parent);
    QWidget* createQueryArea(QWidget* parent);
    QWidget* createHistoryArea(QWidget* parent);
    QWidget* createStatusLine();
    void createFloatingControls();
    void createPopupMenu();
    void createTimers();
    void setTagsAndHelpTopics();
    void fitToTheirTexts();
    void shareHeightAmongRows(QTableWidget* grid);
    void connectControls();

    // Search types and the dictionary.
    void loadSearchTypes();
    void SearchTypeComboBoxChange();
    bool searchTypeSelected() const { return typeIndex_ >= 0; }
    bool dictionaryUsed() const { return searchTypeSelected() && currentKind_ < NoDictionary && currentKind_ >= 0; }
    void setDictionaryColumns(int kind);
    void FindKeyEditChange();
    void refillDictionary();
    void showDictionary();
    void PrevButtonClick();
    void NextButtonClick();
    bool DictionGridKeyDown(QKeyEvent* event);
    void DictionGridResize();
    bool SelectorKeyDown(QKeyEvent* event) const;
    void refuseTypedCharacter(const QString& character);

    // The query.
    int qualifierIndex() const;
    void SelectTermBitBtnClick();
    void DeleteTermBitBtnClick();
    void ClearTermBitBtnClick();
    // Empties the query rows, keeping the references "#N" when keepReferences (a change of
    // search type), and gives every row the current prefix and qualifier index.
    void clearTerms(bool keepReferences);
    void KeyWordComboBoxChange();
    bool TermGridKeyDown(QKeyEvent* event) const;
    bool TermGridDragEvent(QEvent* event);
    // The query of the term grid as the search runs it; keywords in the grid become their
    // stems when word forms are expanded.
    BuiltQuery buildQuery();

    // Running the query and the history of queries (history_, shown in QueryGrid).
    void RunQueryBitBtnClick();
    void SelectQueryBitBtnClick();
    void DeleteQueryBitBtnClick();
    void QueryGridSelectCell(int row, int previousRow);
    void showHistoryRow(int row);
    bool QueryGridKeyDown(QKeyEvent* event) const;
    // The progress window that runs the searches: the one given, or one of the window's own.
    TMySearchForm* progressWindow();

    // Keeps column of grid as wide as the grid's visible area (-1: no such column).
    void setWideColumn(QTableWidget* grid, int column);
    void fitWideColumn(QTableWidget* grid);

    void BitBtnOutClick();

    // The pop-up commands, the full-text box, the status line and the guiding hand
    // (search_window_presentation.cpp).
    void connectPresentation();
    // Sees every event of the application first: the pop-up menu of the window's controls,
    // the hints, the full-text box's hiding, the hand's resets and the timers' start.
    bool applicationEvent(QObject* watched, QEvent* event);
    void PopupMenuPopup(const QPoint& globalPosition);
    void PopupFontClick();
    void PopupFullClick();
    void PopupCopyClick();
    void PopupHelpClick();
    // The count and the record lines of row of the dictionary, for the full-text box.
    QStringList termRecordLines(int row);
    void showPopupMemo(const QStringList& lines);
    void showHintOf(const QWidget* control);
    void ToyTimerTimer();
    void HandImageTimerTimer();
    void resetGuidingHand();
    void pointGuidingHand();
    GuideState guideState() const;

    Workstation& workstation_;
    bool scaled_ = false;  // "Scalable": the grids' rows have shared the maximised height
    QHash<QTableWidget*, int> wideColumns_;

    // The search types of the database and the selected one (-1: none yet). The items
    // beyond the list (complex and sequential search, or the window's first items while no
    // database is open) have no prefix and no dictionary.
    SearchTypeList searchTypes_;
    int typeIndex_ = -1;
    std::string currentPrefix_;  // window text
    int currentKind_ = NoDictionary;
    std::unique_ptr<TermSlot> termSlot_;
    std::unique_ptr<DictionaryPager> pager_;
    QueryHistory history_;
    TMySearchForm* progressWindow_ = nullptr;

    // The page of the window.
    QTabWidget* SearchPageControl = nullptr;
    QWidget* SearchTabSheet = nullptr;

    // Search types and the term dictionary.
    QLabel* SearchTypeLabel = nullptr;
    QComboBox* SearchTypeComboBox = nullptr;
    QGroupBox* DictionBox = nullptr;
    QPushButton* PrevButton = nullptr;
    QTableWidget* DictionGrid = nullptr;
    QPushButton* NextButton = nullptr;
    QLabel* FindKeyLabel = nullptr;
    QLineEdit* FindKeyEdit = nullptr;
    QPushButton* SelectTermBitBtn = nullptr;

    // The query and its result display.
    QGroupBox* QueryBox = nullptr;
    QTableWidget* TermGrid = nullptr;
    QPushButton* DeleteTermBitBtn = nullptr;
    QPushButton* ClearTermBitBtn = nullptr;
    QGroupBox* LogicGroup = nullptr;
    QGroupBox* TrancGroup = nullptr;
    QLabel* KeyWordLabel = nullptr;
    QComboBox* KeyWordComboBox = nullptr;
    QPushButton* RunQueryBitBtn = nullptr;
    QPushButton* BitBtnOut = nullptr;
    QLabel* RezultLabel0 = nullptr;
    QLabel* RezultLabel = nullptr;
    QLabel* HappyImage = nullptr;
    QLabel* SadImage = nullptr;

    // The history of queries.
    QGroupBox* HistoryBox = nullptr;
    QTableWidget* QueryGrid = nullptr;
    QPushButton* SelectQueryBitBtn = nullptr;
    QPushButton* DeleteQueryBitBtn = nullptr;

    // The status line and the guiding hands.
    QFrame* StatusPanel = nullptr;
    QLabel* HintPanel = nullptr;
    QFrame* ToyPanel = nullptr;
    QLabel* TimeLabel = nullptr;
    QLabel* TimeStartLabel = nullptr;
    RedCircle* ToyShape = nullptr;
    QLabel* HandrightImage = nullptr;
    QLabel* HandupImage = nullptr;

    // Shown over the other controls when asked for: the drop-down list of the selectors and
    // the box with the full text of a row or field.
    QListWidget* VarListBox = nullptr;
    QPlainTextEdit* PopupMemo = nullptr;

    QMenu* PopupMenu = nullptr;
    QAction* PopupFont = nullptr;
    QAction* PopupFull = nullptr;
    QAction* PopupCopy = nullptr;
    QAction* PopupHelp = nullptr;

    QTimer* ToyTimer = nullptr;
    QTimer* HandImageTimer = nullptr;
    QTimer* ComboBoxTimer = nullptr;

    // State of the pop-up commands, the status line and the guiding hand.
    QPointer<QWidget> pointedControl_;  // the control the pop-up menu was opened on
    QPoint popupPosition_;              // and the mouse then, on the screen
    QFont fontDialogFont_;              // the font dialog starts from the font chosen last
    TermRecordsDisplay fullDisplay_;
    QElapsedTimer sinceCreated_;
    MovingDot toyDot_;
    QString shownHint_;
    QLabel* currentHand_ = nullptr;
    bool operatorMark_ = false;
    bool handTargetPending_ = false;
    // The application's event filter that calls applicationEvent. Declared last so that it
    // goes first, before anything it reaches is destroyed.
    std::unique_ptr<QObject> applicationEvents_;
};

}  // namespace veskoudc
