// The search window TWRmainform: the search types and the term dictionary on the left, the
// query and the history of queries on the right, the status line at the bottom. It is
// created once at start-up and shown modally whenever the navigator asks for a fragment
// of the classification; its controls are members named as the controls themselves.
#pragma once

#include <QDialog>
#include <QHash>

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
class TTesForm;
class Workstation;

class TWRmainform : public QDialog {
    Q_OBJECT
public:
    TWRmainform(Workstation& workstation, TTesForm* navigator, QWidget* parent);
    // Closes the databases: the search window lives as long as the workstation.
    ~TWRmainform() override;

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
    void openDatabases();
    void shareHeightAmongRows(QTableWidget* grid);

    // Keeps column of grid as wide as the grid's visible area (-1: no such column).
    void setWideColumn(QTableWidget* grid, int column);
    void fitWideColumn(QTableWidget* grid);

    void BitBtnOutClick();

    Workstation& workstation_;
    TTesForm* navigator_;
    bool scaled_ = false;  // "Scalable": the grids' rows have shared the maximised height
    QHash<QTableWidget*, int> wideColumns_;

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
};

}  // namespace veskoudc
