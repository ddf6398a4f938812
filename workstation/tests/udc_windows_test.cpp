// The navigator and its three companion windows: their controls, texts, layout, the
// dialogs' buttons, the tree images and the navigator's end.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <tuple>

#include "shell/controls.h"
#include "shell/workstation.h"
#include "tests/window_test_support.h"
#include "udc/button_glyphs.h"
#include "udc/record_contents_window.h"
#include "udc/tree_images.h"
#include "udc/navigator_window.h"
#include "udc/selected_indexes_window.h"
#include "udc/related_indexes_window.h"

using namespace veskoudc;

namespace {

// These hints are compared verbatim with the tooltips; unlike the message texts, they stay the
// same under numbered messages.
const QString kChosenHint = QStringLiteral("Показать список отобранных Индексов");
const QString kRelatedHint = QStringLiteral("Показать список Индексов, связанных с текущим");
const QString kFragmentHint = QStringLiteral("Выделение фрагмента УДК");

// The windows in the order of the start-up, the companions made with the navigator as
// their parent.
struct UdcWindows {
    // The navigator is built first because each companion takes it as parent; setCompanionWindows
    // then hands all three companions to the navigator.
    explicit UdcWindows(Workstation& workstation)
        : navigator(new TTesForm(workstation)),
          selected(new TSelForm(workstation, navigator)),
          related(new TTesSubTerm(workstation, navigator)),
          contents(new TFormUdcMsg(workstation, navigator)) {
        navigator->setCompanionWindows(selected, related, contents);
    }
    // Deleting only the navigator frees the companions too, since they are its children. A test
    // that has already deleted or closed the navigator leaves a null QPointer here, and deleting
    // null does nothing.
    ~UdcWindows() { delete navigator.data(); }

    // Looks a window up by its object name among the four. A destroyed companion has a null
    // QPointer and is skipped, and an unknown name gives nullptr.
    QWidget* byName(const QString& name) const {
        for (QWidget* window : {static_cast<QWidget*>(navigator.data()), static_cast<QWidget*>(selected.data()),
                                static_cast<QWidget*>(related.data()), static_cast<QWidget*>(contents.data())}) {
            if (window && window->objectName() == name) return window;
        }
        return nullptr;
    }

    // QPointer fields turn null when their window is destroyed, which lets the tests observe
    // windows freed by closing or deleting the navigator.
    QPointer<TTesForm> navigator;
    QPointer<TSelForm> selected;
    QPointer<TTesSubTerm> related;
    QPointer<TFormUdcMsg> contents;
};

// The controls named name that belong to window itself (the navigator's companion windows
// are its children too and have controls of the same names).
QList<QWidget*> controlsOf(QWidget* window, const QString& name) {
    // window() is the nearest window ancestor, so a control inside a companion dialog is not
    // counted for the navigator even though findChildren reaches it. BitBtnExit, for example,
    // exists in TTesForm, TSelForm and TTesSubTerm, and each lookup finds just one.
    QList<QWidget*> found;
    for (QWidget* widget : window->findChildren<QWidget*>(name)) {
        if (widget->window() == window) found << widget;
    }
    return found;
}

// Gives the single matching control cast to W. It gives nullptr when there are none, when there
// are several, or when the control is not a W, so callers can QVERIFY the result directly.
template <class W>
W* only(QWidget* window, const char* name) {
    const QList<QWidget*> found = controlsOf(window, QString::fromLatin1(name));
    return found.size() == 1 ? qobject_cast<W*>(found.front()) : nullptr;
}

// Pixels of a picture by colour family; a picture made of other colours counts none.
struct ColourCounts {
    int opaque = 0, yellow = 0, red = 0, blue = 0;
};

// Transparent pixels are skipped. The bands exclude one another, so a pixel counts in one family
// at most: (255, 200, 0) is yellow only, (200, 50, 50) is red only, (30, 60, 220) is blue only,
// and grey counts as opaque alone.
ColourCounts countColours(const QImage& image) {
    ColourCounts counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0) continue;
            ++counts.opaque;
            if (c.red() > 200 && c.green() > 150 && c.blue() < 120) ++counts.yellow;
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++counts.red;
            if (c.blue() > 180 && c.red() < 100 && c.green() < 140) ++counts.blue;
        }
    }
    return counts;
}

// Every picture the tests count or compare is read through this one pixel format.
QImage asImage(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// A sheet of pictures enlarged eight times, on white, for a person to look at.
QLabel* enlargedSheet(const QList<QImage>& images) {
    // Each 16-pixel picture is drawn 128 pixels square in a 136-pixel cell, which leaves a 4-pixel
    // margin on every side. Three pictures, for example, give a 408 by 136 sheet.
    constexpr int scale = 8, cell = 16 * scale + 8;
    QPixmap sheet(cell * static_cast<int>(images.size()), cell);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (qsizetype i = 0; i < images.size(); ++i) {
        p.drawImage(QRect(static_cast<int>(i) * cell + 4, 4, 16 * scale, 16 * scale), images[i]);
    }
    // Painting ends before the pixmap is copied into the label.
    p.end();
    // The label has no parent, and the caller owns it.
    auto* label = new QLabel;
    label->setPixmap(sheet);
    label->resize(sheet.size());
    return label;
}

// A few nodes and entries made by hand, in the language of the windows, to see the windows
// with something in them.
void fillByHand(UdcWindows& windows, const std::string& language = kRussian) {
    // Any language other than kEnglish gets the Russian texts.
    const bool english = language == kEnglish;
    const auto say = [english](const char* russian, const char* inEnglish) {
        return QString::fromUtf8(english ? inEnglish : russian);
    };
    QTreeWidget* tree = windows.navigator->UdcTreeView;
    // state is the left-hand picture of a node and image the marker beside it (-1 for none);
    // chosen sets the node's check box.
    struct Node {
        QString text;
        int state, image;
        bool chosen;
    };
    // The fourth top node has a heading long enough to widen the tree column past the view, which
    // longTextsScrollSideways relies on.
    const QList<Node> top = {
        {say("0 Общий отдел. Наука. Организация. Информация", "0 Generalities. Science. Organization. Information"), 2,
         -1, false},
        {say("1 Философия. Психология", "1 Philosophy. Psychology"), 1, TesImageList::SeeLinks, false},
        {say("2 Религия. Богословие", "2 Religion. Theology"), 1, TesImageList::SynonymLinks, false},
        {say("3 Общественные науки. Статистика. Политика. Экономика. Торговля. Право. Государство. "
             "Военное дело. Социальное обеспечение. Страхование. Образование. Фольклор",
             "3 Social sciences. Statistics. Politics. Economics. Trade. Law. Government. Military affairs. "
             "Welfare. Insurance. Education. Folklore"),
         1, TesImageList::BothLinks, true},
    };
    const QList<Node> below = {
        {say("00 Основы науки и культуры", "00 Foundations of science and culture"), 3, -1, true},
        {say("01 Библиография и библиографические указатели", "01 Bibliography and bibliographies"), 3,
         TesImageList::SeeLinks, false},
        {say("02 Библиотечное дело", "02 Librarianship"), 1, -1, false},
    };
    auto makeNode = [](const Node& node) {
        auto* item = new QTreeWidgetItem(QStringList{node.text});
        item->setIcon(0, TesImageList::nodePixmap(node.state, node.image));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, node.chosen ? Qt::Checked : Qt::Unchecked);
        return item;
    };
    // The three children go under the first top node, which is expanded, and its second child is
    // made current.
    for (const Node& node : top) tree->addTopLevelItem(makeNode(node));
    for (const Node& node : below) tree->topLevelItem(0)->addChild(makeNode(node));
    tree->topLevelItem(0)->setExpanded(true);
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));

    QListWidget* list = windows.navigator->TesCheckListBox;
    // Row 2 holds the long UDC entry that longTextsScrollSideways measures. Only the entry with
    // the SeeLinks marker starts checked.
    const QList<std::pair<QString, int>> found = {
        {say("025.4 Классификация. Систематизация. Предметизация", "025.4 Classification. Subject indexing"), -1},
        {say("025.45 Системы классификации", "025.45 Classification systems"), TesImageList::SeeLinks},
        {say("025.45УДК Универсальная десятичная классификация, её таблицы, определители и "
             "вспомогательные знаки для составных индексов",
             "025.45UDC The Universal Decimal Classification, its tables, auxiliaries and the signs that "
             "join compound numbers"),
         TesImageList::BothLinks},
        {say("025.46 Систематические каталоги", "025.46 Classified catalogues"), TesImageList::SynonymLinks},
    };
    for (const auto& [text, image] : found) {
        auto* item = new QListWidgetItem(TesImageList::icon(image), text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(image == TesImageList::SeeLinks ? Qt::Checked : Qt::Unchecked);
    }
    list->setCurrentRow(2);
    // The query line shown above the index list in the screenshots.
    windows.navigator->LabelMsg->setText(say("K=КЛАССИФИКАЦИЯ$ * K=СИСТЕМ$", "K=CLASSIFICATION$ * K=SYSTEM$"));

    for (const QString& text : {say("02 Библиотечное дело", "02 Librarianship"),
                                say("025.45 Системы классификации", "025.45 Classification systems"),
                                say("00 Основы науки и культуры", "00 Foundations of science and culture")}) {
        windows.selected->SelectListBox->addItem(text);
    }
    windows.selected->SelectListBox->setCurrentRow(0);
    // This text appears in the screenshots when EditIndex is shown over the list.
    windows.selected->EditIndex->setText(QStringLiteral(" 00 02 025.45 "));

    for (const QString& text : {say("004.4 Программное обеспечение", "004.4 Software"),
                                say("002 Документация. Книги. Письменность", "002 Documentation. Books. Writings")}) {
        // Related indexes are checkable rows; below, only the first one is checked.
        auto* item = new QListWidgetItem(text, windows.related->SubCheckListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    windows.related->SubCheckListBox->item(0)->setCheckState(Qt::Checked);

    // Several lines, so the record contents window has text to scroll in the screenshots.
    windows.contents->RichEditUDC->setPlainText(
        say("Индекс: 025.45\nЗаголовок: Системы классификации\nСм. также: 025.46 Систематические "
            "каталоги; 025.4 Классификация. Систематизация. Предметизация\n\nИндекс: 025.45УДК",
            "Notation: 025.45\nHeading: Classification systems\nSee also: 025.46 Classified catalogues; "
            "025.4 Classification. Subject indexing\n\nNotation: 025.45UDC"));
}

}  // namespace

class UdcWindowsTest : public QObject {
    Q_OBJECT

public:
    // Numbered messages turn each text into m plus its message number, so the tests can expect
    // strings such as m725 for the window titles and captions.
    UdcWindowsTest() { workstation_.settings.messages = testing::numberedMessages(); }

private slots:
    // Each test gets fresh windows, and cleanup deletes them through the navigator, also when the
    // test has already freed it.
    void init() { windows_ = std::make_unique<UdcWindows>(workstation_); }
    void cleanup() { windows_.reset(); }

    void everyControlIsThereOnceWithItsClassAndKind_data();
    void everyControlIsThereOnceWithItsClassAndKind();
    void textsAreMessagesAndHints_data();
    void textsAreMessagesAndHints();
    void tabsAndPopUpMenu();
    void glyphButtonsShowPictures();
    void windowsHaveTheirSizesFontsAndFrames_data();
    void windowsHaveTheirSizesFontsAndFrames();
    void navigatorButtonsStandInAColumnAtTheRight();
    void indexListPageHasItsButtonsAboveTheList();
    void treeIsReadOnlyWithoutHeaderAndIndentedBy20();
    void listsHaveTheirRowsFontsAndOrder_data();
    void listsHaveTheirRowsFontsAndOrder();
    void longTextsScrollSideways();
    void selectedIndexesWindowPlacesItsControls();
    void relatedIndexesWindowPlacesItsButtons();
    void recordContentsFillTheWindow();
    void dialogButtonsAndEscape_data();
    void dialogButtonsAndEscape();
    void treeImagesAreSevenDistinctPictures();
    void treeImagesShowTheirColours_data();
    void treeImagesShowTheirColours();
    void nodePixmapPutsStateAndMarkerSideBySide();
    void buttonGlyphsAreDistinctPictures();
    void deletingTheNavigatorDeletesItsWindowsFirst();
    void closingTheNavigatorFreesEveryWindow();
    void screenshots();

private:
    Workstation workstation_;
    std::unique_ptr<UdcWindows> windows_;
};

// Each row gives the window's object name, the control name, the exact Qt class from the
// meta-object and the ControlKind the shell reports. A row is named window.name, for example
// TSelForm.BitBtnExit.
void UdcWindowsTest::everyControlIsThereOnceWithItsClassAndKind_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("qtClass");
    QTest::addColumn<int>("kind");
    struct Row {
        const char *window, *name, *qtClass;
        ControlKind kind;
    };
    // Three windows each have a BitBtnExit, so these rows depend on controlsOf to keep them apart.
    const Row rows[] = {
        {"TTesForm", "ButtonSelected", "QPushButton", ControlKind::Button},
        {"TTesForm", "ButtonRec", "QPushButton", ControlKind::Button},
        {"TTesForm", "BitBtnSinonim", "QPushButton", ControlKind::GlyphButton},
        {"TTesForm", "BitBtnSee", "QPushButton", ControlKind::GlyphButton},
        {"TTesForm", "TreeInitBitBtn", "QPushButton", ControlKind::GlyphButton},
        {"TTesForm", "ButtonBD", "QPushButton", ControlKind::Button},
        {"TTesForm", "PageControlUdc", "QTabWidget", ControlKind::PageControl},
        {"TTesForm", "TabSheetTree", "QWidget", ControlKind::TabSheet},
        {"TTesForm", "UdcTreeView", "QTreeWidget", ControlKind::Tree},
        {"TTesForm", "TabSheetCheckBox", "QWidget", ControlKind::TabSheet},
        {"TTesForm", "LabelMsg", "QLabel", ControlKind::Label},
        {"TTesForm", "SpeedButtonStop", "QPushButton", ControlKind::SpeedButton},
        {"TTesForm", "BitBtnEnter", "QPushButton", ControlKind::GlyphButton},
        {"TTesForm", "BitBtnExit", "QPushButton", ControlKind::GlyphButton},
        {"TTesForm", "TesCheckListBox", "QListWidget", ControlKind::CheckListBox},
        {"TSelForm", "SelectListBox", "QListWidget", ControlKind::ListBox},
        {"TSelForm", "EditIndex", "QLineEdit", ControlKind::Edit},
        {"TSelForm", "PanelAA", "QFrame", ControlKind::Panel},
        {"TSelForm", "BitBtnExit", "QPushButton", ControlKind::GlyphButton},
        {"TSelForm", "SpeedButtonIndex", "QPushButton", ControlKind::SpeedButton},
        {"TSelForm", "BitBtnDel", "QPushButton", ControlKind::GlyphButton},
        {"TSelForm", "BitBtnDELALL", "QPushButton", ControlKind::GlyphButton},
        {"TTesSubTerm", "SubCheckListBox", "QListWidget", ControlKind::CheckListBox},
        {"TTesSubTerm", "BitBtnExit", "QPushButton", ControlKind::GlyphButton},
        {"TTesSubTerm", "SpeedButtonCheck", "QPushButton", ControlKind::SpeedButton},
        {"TTesSubTerm", "BitBtnIgnore", "QPushButton", ControlKind::GlyphButton},
        {"TFormUdcMsg", "RichEditUDC", "QPlainTextEdit", ControlKind::RichEdit},
    };
    for (const Row& row : rows) {
        QTest::addRow("%s.%s", row.window, row.name) << QString::fromLatin1(row.window) << QString::fromLatin1(row.name)
                                                     << QString::fromLatin1(row.qtClass) << static_cast<int>(row.kind);
    }
}

void UdcWindowsTest::everyControlIsThereOnceWithItsClassAndKind() {
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, qtClass);
    QFETCH(int, kind);
    // The window must be top-level, and the control must occur exactly once inside it, not
    // counting the companions' controls.
    QWidget* top = windows_->byName(window);
    QVERIFY(top);
    QVERIFY(top->isWindow());
    const QList<QWidget*> found = controlsOf(top, name);
    QCOMPARE(found.size(), 1);
    // className is the most derived class with its own meta-object, so the plain page widgets must
    // be exactly QWidget and the panel exactly QFrame.
    QCOMPARE(QString::fromLatin1(found.front()->metaObject()->className()), qtClass);
    QCOMPARE(static_cast<int>(controlKind(found.front())), kind);
}

// An empty control name means the property is read from the window itself. The property column
// names a Qt property by its name, such as windowTitle, text, toolTip or plainText.
void UdcWindowsTest::textsAreMessagesAndHints_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");  // empty: the window itself
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected");
    struct Row {
        const char *window, *name, *property;
        QString expected;
    };
    // Expected texts that are not mNNN are fixed whatever the message file holds. LabelMsg,
    // EditIndex and RichEditUDC start empty.
    const Row rows[] = {
        {"TTesForm", "", "windowTitle", "m725"},
        {"TTesForm", "ButtonSelected", "text", "m721"},
        {"TTesForm", "ButtonSelected", "toolTip", kChosenHint},
        {"TTesForm", "ButtonRec", "text", "m720"},
        {"TTesForm", "BitBtnSinonim", "text", "m718"},
        {"TTesForm", "BitBtnSinonim", "toolTip", kRelatedHint},
        {"TTesForm", "BitBtnSinonim", "accessibleName", "m718"},
        {"TTesForm", "BitBtnSee", "text", "m717"},
        {"TTesForm", "BitBtnSee", "toolTip", kRelatedHint},
        {"TTesForm", "TreeInitBitBtn", "text", "m726"},
        {"TTesForm", "ButtonBD", "text", "m719"},
        {"TTesForm", "LabelMsg", "text", ""},
        {"TTesForm", "SpeedButtonStop", "text", QStringLiteral("Стоп")},
        {"TTesForm", "BitBtnEnter", "text", "m716"},
        {"TTesForm", "BitBtnEnter", "toolTip", kFragmentHint},
        {"TTesForm", "BitBtnExit", "text", "m735"},
        {"TSelForm", "", "windowTitle", "m730"},
        {"TSelForm", "BitBtnExit", "text", "m729"},
        {"TSelForm", "SpeedButtonIndex", "text", "m731"},
        {"TSelForm", "BitBtnDel", "text", "m727"},
        {"TSelForm", "BitBtnDELALL", "text", "m728"},
        {"TSelForm", "EditIndex", "text", ""},
        {"TTesSubTerm", "", "windowTitle", "m734"},
        {"TTesSubTerm", "BitBtnExit", "text", "m735"},
        {"TTesSubTerm", "SpeedButtonCheck", "text", "m733"},
        {"TTesSubTerm", "BitBtnIgnore", "text", "m729"},
        {"TFormUdcMsg", "", "windowTitle", "m722"},
        {"TFormUdcMsg", "RichEditUDC", "plainText", ""},
    };
    for (const Row& row : rows) {
        QTest::addRow("%s.%s.%s", row.window, row.name, row.property)
            << QString::fromLatin1(row.window) << QString::fromLatin1(row.name) << QByteArray(row.property)
            << row.expected;
    }
}

void UdcWindowsTest::textsAreMessagesAndHints() {
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);
    QWidget* top = windows_->byName(window);
    QVERIFY(top);
    QWidget* target = top;
    // With no control name, target stays the window itself.
    if (!name.isEmpty()) {
        const QList<QWidget*> found = controlsOf(top, name);
        QCOMPARE(found.size(), 1);
        target = found.front();
    }
    // An invalid QVariant means the widget has no such property. That case fails with the
    // property's name rather than comparing an empty string.
    const QVariant value = target->property(property.constData());
    QVERIFY2(value.isValid(), property.constData());
    QCOMPARE(value.toString(), expected);
}

void UdcWindowsTest::tabsAndPopUpMenu() {
    TTesForm* navigator = windows_->navigator;
    // The navigator has two pages, the tree first and the index list second, and the tree page is
    // current at start. The label, the buttons and the index list live on the second page.
    auto* pages = only<QTabWidget>(navigator, "PageControlUdc");
    QVERIFY(pages);
    QCOMPARE(pages->count(), 2);
    QCOMPARE(pages->widget(0), only<QWidget>(navigator, "TabSheetTree"));
    QCOMPARE(pages->widget(1), only<QWidget>(navigator, "TabSheetCheckBox"));
    QCOMPARE(pages->tabText(0), QStringLiteral("m724"));
    QCOMPARE(pages->tabText(1), QStringLiteral("m723"));
    QCOMPARE(pages->currentIndex(), 0);
    QVERIFY(pages->widget(0)->isAncestorOf(only<QTreeWidget>(navigator, "UdcTreeView")));
    for (const char* name : {"LabelMsg", "SpeedButtonStop", "BitBtnEnter", "BitBtnExit", "TesCheckListBox"}) {
        QVERIFY2(pages->widget(1)->isAncestorOf(only<QWidget>(navigator, name)), name);
    }

    // FindDirectChildrenOnly requires the menu to belong to the navigator itself, not to a page or
    // a companion.
    auto* menu = navigator->findChild<QMenu*>(QStringLiteral("PopupMenuUdc"), Qt::FindDirectChildrenOnly);
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QAction* item = menu->actions().front();
    QCOMPARE(item->objectName(), QStringLiteral("FullDiscr"));
    QCOMPARE(item->text(), QStringLiteral("Содержание записи"));
    // The public members must point at the very objects found by name.
    QCOMPARE(navigator->PopupMenuUdc, menu);
    QCOMPARE(navigator->FullDiscr, item);
}

void UdcWindowsTest::glyphButtonsShowPictures() {
    // The count must come to ten: five in the navigator, three in TSelForm and two in TTesSubTerm,
    // matching the GlyphButton rows of the control table.
    int glyphButtons = 0;
    for (const char* name : {"TTesForm", "TSelForm", "TTesSubTerm", "TFormUdcMsg"}) {
        QWidget* window = windows_->byName(QString::fromLatin1(name));
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            // The window check skips the companions' buttons that findChildren on the navigator
            // also returns, so no button is counted twice.
            if (button->window() != window || controlKind(button) != ControlKind::GlyphButton) continue;
            ++glyphButtons;
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
        }
    }
    QCOMPARE(glyphButtons, 10);
}

void UdcWindowsTest::windowsHaveTheirSizesFontsAndFrames_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dialog");  // a modal companion: centred, own font, maximize box
    // The navigator's size comes from its own constants, while the three companions have fixed
    // sizes.
    QTest::newRow("TTesForm") << "TTesForm" << QSize(TTesForm::initialWidth, TTesForm::initialHeight) << false;
    QTest::newRow("TSelForm") << "TSelForm" << QSize(394, 360) << true;
    QTest::newRow("TTesSubTerm") << "TTesSubTerm" << QSize(385, 374) << true;
    QTest::newRow("TFormUdcMsg") << "TFormUdcMsg" << QSize(417, 300) << true;
}

void UdcWindowsTest::windowsHaveTheirSizesFontsAndFrames() {
    QFETCH(QString, window);
    QFETCH(QSize, size);
    QFETCH(bool, dialog);
    QWidget* top = windows_->byName(window);
    QVERIFY(top);
    QCOMPARE(top->size(), size);
    // The navigator is a plain widget that is freed on close. The companions are dialogs that
    // survive being closed.
    if (!dialog) {
        QVERIFY(top->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!qobject_cast<QDialog*>(top));
        return;
    }
    QVERIFY(qobject_cast<QDialog*>(top));
    QVERIFY(!top->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(top->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(top->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(top->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    QCOMPARE(top->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(top->font().pixelSize(), 11);
    // Centred means the frame's centre lies within two pixels, by Manhattan distance, of the
    // centre of the screen's available area.
    const QPoint screenCentre = top->screen()->availableGeometry().center();
    QVERIFY2((top->frameGeometry().center() - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2")
                            .arg(top->frameGeometry().center().x())
                            .arg(top->frameGeometry().center().y())));
}

// The six buttons must lie right of the page control, each below the one before, on one shared
// left edge, and wide enough for their whole caption. The page control takes over two thirds of
// the width and nearly all the height.
void UdcWindowsTest::navigatorButtonsStandInAColumnAtTheRight() {
    TTesForm* navigator = windows_->navigator;
    navigator->show();
    QVERIFY(QTest::qWaitForWindowExposed(navigator));
    const QRect pages = navigator->PageControlUdc->geometry();
    QVERIFY(pages.width() > navigator->width() * 2 / 3);
    QVERIFY(pages.height() > navigator->height() - 16);
    // -1 lets the first button pass the "below" check; a left of -1 means no column edge has been
    // seen yet.
    int lastBottom = -1;
    int left = -1;
    for (const char* name :
         {"ButtonSelected", "ButtonRec", "BitBtnSinonim", "BitBtnSee", "TreeInitBitBtn", "ButtonBD"}) {
        auto* button = only<QPushButton>(navigator, name);
        QVERIFY2(button && button->isVisible(), name);
        // mapTo gives the button's place in navigator coordinates even when it sits inside a
        // nested widget.
        const QRect r(button->mapTo(navigator, QPoint(0, 0)), button->size());
        QVERIFY2(r.left() > pages.right(), name);
        QVERIFY2(r.right() < navigator->width(), name);
        QVERIFY2(r.top() > lastBottom, name);
        if (left >= 0) QCOMPARE(r.left(), left);
        left = r.left();
        lastBottom = r.bottom();
        // The whole caption shows.
        QVERIFY2(button->width() >= button->sizeHint().width(), name);
    }
}

// On the index list page, the label, Stop, Enter and Exit stand in a row from left to right above
// the list. The list fills the rest of the page, down to its last row and across its full width.
void UdcWindowsTest::indexListPageHasItsButtonsAboveTheList() {
    TTesForm* navigator = windows_->navigator;
    navigator->show();
    navigator->PageControlUdc->setCurrentWidget(navigator->TabSheetCheckBox);
    QVERIFY(QTest::qWaitForWindowExposed(navigator));
    QWidget* page = navigator->TabSheetCheckBox;
    auto rectOf = [page](QWidget* control) { return QRect(control->mapTo(page, QPoint(0, 0)), control->size()); };
    const QRect label = rectOf(navigator->LabelMsg), stop = rectOf(navigator->SpeedButtonStop),
                enter = rectOf(navigator->BitBtnEnter), exit = rectOf(navigator->BitBtnExit),
                list = rectOf(navigator->TesCheckListBox);
    QVERIFY(label.right() < stop.left());
    QVERIFY(stop.right() < enter.left());
    QVERIFY(enter.right() < exit.left());
    QVERIFY(exit.right() < page->width());
    for (const QRect& r : {label, stop, enter, exit}) QVERIFY(r.bottom() < list.top());
    // bottom() is top + height - 1, so this puts the list's last row on the page's last pixel row.
    QCOMPARE(list.bottom(), page->height() - 1);
    QCOMPARE(list.width(), page->width());
    // Stop starts disabled and stays a flat button that does not toggle.
    QVERIFY(!navigator->SpeedButtonStop->isEnabled());
    QVERIFY(navigator->SpeedButtonStop->isFlat());
    QVERIFY(!navigator->SpeedButtonStop->isCheckable());
    // A long query text does not push the buttons out of the window.
    navigator->LabelMsg->setText(QString(400, QLatin1Char('W')));
    // Lets the layout react to the new text before anything is measured.
    QCoreApplication::processEvents();
    QCOMPARE(navigator->width(), TTesForm::initialWidth);
    QVERIFY(rectOf(navigator->BitBtnExit).right() < page->width());
}

void UdcWindowsTest::treeIsReadOnlyWithoutHeaderAndIndentedBy20() {
    QTreeWidget* tree = windows_->navigator->UdcTreeView;
    // The icon size is 32 by 16 because each node shows two 16-pixel pictures side by side, as
    // nodePixmapPutsStateAndMarkerSideBySide checks.
    QCOMPARE(tree->columnCount(), 1);
    QVERIFY(tree->isHeaderHidden());
    QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(tree->indentation(), 20);
    QCOMPARE(tree->font().family(), QStringLiteral("Arial"));
    QCOMPARE(tree->font().pixelSize(), 11);
    QCOMPARE(tree->iconSize(), QSize(32, 16));
    // The selection looks the same with and without the focus.
    QCOMPARE(tree->palette().brush(QPalette::Inactive, QPalette::Highlight),
             tree->palette().brush(QPalette::Active, QPalette::Highlight));
}

// face is the font family. Sorting and tab focus differ between the navigator's index list and the
// two companions' lists.
void UdcWindowsTest::listsHaveTheirRowsFontsAndOrder_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<bool>("tabStop");
    QTest::newRow("index list") << "TTesForm"
                                << "TesCheckListBox"
                                << "Arial" << false << false;
    QTest::newRow("selected") << "TSelForm"
                              << "SelectListBox"
                              << "Arial Cyr" << true << true;
    QTest::newRow("related") << "TTesSubTerm"
                             << "SubCheckListBox"
                             << "Arial" << true << true;
}

void UdcWindowsTest::listsHaveTheirRowsFontsAndOrder() {
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, face);
    QFETCH(bool, sorted);
    QFETCH(bool, tabStop);
    QWidget* top = windows_->byName(window);
    const QList<QWidget*> found = controlsOf(top, name);
    QCOMPARE(found.size(), 1);
    auto* list = qobject_cast<QListWidget*>(found.front());
    QVERIFY(list);
    QCOMPARE(list->font().family(), face);
    QCOMPARE(list->font().pixelSize(), 11);
    QCOMPARE(list->frameShape(), QFrame::NoFrame);
    QCOMPARE(list->isSortingEnabled(), sorted);
    QCOMPARE(bool(list->focusPolicy() & Qt::TabFocus), tabStop);

    top->show();
    QVERIFY(QTest::qWaitForWindowExposed(top));
    // The navigator's list is on its second page, so that page is made current before the rows are
    // measured.
    if (top == windows_->navigator) windows_->navigator->PageControlUdc->setCurrentIndex(1);
    // Pictures and large letters do not change the height of a row.
    auto* tall = new QListWidgetItem(TesImageList::icon(TesImageList::BothLinks), QStringLiteral("b tall"));
    tall->setFont(windowFont(QStringLiteral("Arial"), 30));
    list->addItem(tall);
    list->addItem(QStringLiteral("a"));
    QCoreApplication::processEvents();
    for (int row = 0; row < list->count(); ++row) QCOMPARE(list->visualItemRect(list->item(row)).height(), 16);
    QCOMPARE(list->item(0)->text(), sorted ? QStringLiteral("a") : QStringLiteral("b tall"));
}

void UdcWindowsTest::longTextsScrollSideways() {
    // Needs fillByHand's fourth top node and third index entry, both longer than the view is wide.
    fillByHand(*windows_);
    TTesForm* navigator = windows_->navigator;
    navigator->show();
    QVERIFY(QTest::qWaitForWindowExposed(navigator));
    QTreeWidget* tree = navigator->UdcTreeView;
    // The fourth top node is the longest heading of the hand-made tree.
    QTreeWidgetItem* longest = tree->topLevelItem(3);
    // The long heading keeps its whole width: the column grows and the tree scrolls.
    QVERIFY(tree->columnWidth(0) > tree->viewport()->width());
    QVERIFY(tree->horizontalScrollBar()->maximum() > 0);
    QVERIFY(tree->columnWidth(0) >= QFontMetrics(tree->font()).horizontalAdvance(longest->text(0)));

    navigator->PageControlUdc->setCurrentWidget(navigator->TabSheetCheckBox);
    QCoreApplication::processEvents();
    QListWidget* list = navigator->TesCheckListBox;
    // Row 2 is the long UDC entry, and its rectangle must reach past the viewport.
    QVERIFY(list->visualItemRect(list->item(2)).width() > list->viewport()->width());
    QVERIFY(list->horizontalScrollBar()->maximum() > 0);
}

void UdcWindowsTest::selectedIndexesWindowPlacesItsControls() {
    TSelForm* window = windows_->selected;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QFrame* panel = window->PanelAA;
    // The panel is 41 pixels tall at the window's foot, and the list ends on the pixel row just
    // above it.
    QCOMPARE(panel->height(), 41);
    QCOMPARE(panel->geometry().bottom(), window->height() - 1);
    QCOMPARE(panel->width(), window->width());
    QCOMPARE(window->SelectListBox->geometry().bottom(), panel->geometry().top() - 1);

    // EditIndex starts hidden and frameless, with red bold text on light yellow.
    QVERIFY(!window->EditIndex->isVisible());
    QVERIFY(!window->EditIndex->hasFrame());
    QCOMPARE(window->EditIndex->palette().color(QPalette::Base), QColor(255, 255, 128));
    QCOMPARE(window->EditIndex->palette().color(QPalette::Text), QColor(Qt::red));
    QVERIFY(window->EditIndex->font().bold());
    QCOMPARE(window->EditIndex->font().pixelSize(), 13);
    QCOMPARE(window->EditIndex->font().family(), QStringLiteral("MS Sans Serif"));

    // Shown, it lies over the foot of the list just above the panel, at whatever size.
    window->EditIndex->show();
    // Checks the current size, a wider and shorter one, and a narrower and taller one. In each,
    // the edit sits 2 pixels in from both sides, so its width is the window width - 4, and its
    // bottom lies within the 4 pixel rows above the panel.
    for (const QSize size : {window->size(), QSize(520, 300), QSize(300, 420)}) {
        window->resize(size);
        QCoreApplication::processEvents();
        const QRect edit = window->EditIndex->geometry();
        QCOMPARE(edit.width(), window->width() - 4);
        QCOMPARE(edit.left(), 2);
        QVERIFY(edit.bottom() < panel->geometry().top());
        QVERIFY(edit.bottom() >= panel->geometry().top() - 4);
        QVERIFY(edit.height() >= QFontMetrics(window->EditIndex->font()).height());
        // In front of the list, not hidden behind it.
        QCOMPARE(window->childAt(edit.center()), window->EditIndex);
    }

    // The window goes back to its initial size before the buttons are measured.
    window->resize(TSelForm::initialWidth, TSelForm::initialHeight);
    QCoreApplication::processEvents();
    auto left = [window](QWidget* control) { return control->mapTo(window, QPoint(0, 0)).x(); };
    QVERIFY(left(window->BitBtnExit) < left(window->SpeedButtonIndex));
    QVERIFY(left(window->SpeedButtonIndex) < left(window->BitBtnDel));
    QVERIFY(left(window->BitBtnDel) < left(window->BitBtnDELALL));
    // BitBtnExit keeps to the left edge, the others to the right edge.
    QVERIFY(left(window->BitBtnExit) < 12);
    QVERIFY(left(window->BitBtnDELALL) + window->BitBtnDELALL->width() > window->width() - 12);
    QVERIFY(left(window->SpeedButtonIndex) > left(window->BitBtnExit) + window->BitBtnExit->width() + 12);
    QVERIFY(window->SpeedButtonIndex->isCheckable());
    QVERIFY(window->SpeedButtonIndex->isFlat());
    // The two delete buttons differ in layout direction, which mirrors the order of icon and text
    // inside the button.
    QCOMPARE(window->BitBtnDELALL->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(window->BitBtnDel->layoutDirection(), Qt::LeftToRight);
}

void UdcWindowsTest::relatedIndexesWindowPlacesItsButtons() {
    TTesSubTerm* window = windows_->related;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The exit and ignore buttons share one parent panel, which is bottomPanelHeight tall at the
    // window's foot.
    QWidget* panel = window->BitBtnExit->parentWidget();
    QCOMPARE(panel, window->BitBtnIgnore->parentWidget());
    QCOMPARE(panel->height(), TTesSubTerm::bottomPanelHeight);
    QCOMPARE(panel->geometry().bottom(), window->height() - 1);
    // QRect(0, 0, width, panel top) puts the list at the origin, full width, ending on the row
    // just above the panel.
    QCOMPARE(window->SubCheckListBox->geometry(), QRect(0, 0, window->width(), panel->geometry().top()));
    auto left = [window](QWidget* control) { return control->mapTo(window, QPoint(0, 0)).x(); };
    QVERIFY(left(window->BitBtnExit) < left(window->SpeedButtonCheck));
    QVERIFY(left(window->SpeedButtonCheck) < left(window->BitBtnIgnore));
    QVERIFY(left(window->BitBtnExit) < 12);
    QVERIFY(left(window->BitBtnIgnore) + window->BitBtnIgnore->width() > window->width() - 12);
    QVERIFY(left(window->SpeedButtonCheck) > left(window->BitBtnExit) + window->BitBtnExit->width() + 12);
    QVERIFY(window->SpeedButtonCheck->isCheckable());
    QVERIFY(window->SpeedButtonCheck->isFlat());
    // Each click toggles SpeedButtonCheck: on after the first click, off after the second.
    window->SpeedButtonCheck->click();
    QVERIFY(window->SpeedButtonCheck->isChecked());
    window->SpeedButtonCheck->click();
    QVERIFY(!window->SpeedButtonCheck->isChecked());
}

void UdcWindowsTest::recordContentsFillTheWindow() {
    TFormUdcMsg* window = windows_->contents;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QPlainTextEdit* text = window->RichEditUDC;
    // The text edit covers the window exactly, is read-only and never wraps.
    QCOMPARE(text->geometry(), window->rect());
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // A long line stays one line and brings the horizontal scroll bar.
    text->setPlainText(QString(2000, QLatin1Char('x')));
    QCoreApplication::processEvents();
    QCOMPARE(text->document()->blockCount(), 1);
    QCOMPARE(text->document()->firstBlock().layout()->lineCount(), 1);
    QVERIFY(text->horizontalScrollBar()->maximum() > 0);
}

// Each row presses a button by name, or sends Escape to the named list. It expects which button
// gets clicked and the exec result: Escape acts as BitBtnExit (Accepted) in TSelForm and as
// BitBtnIgnore (Rejected) in TTesSubTerm.
void UdcWindowsTest::dialogButtonsAndEscape_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("press");    // a button's name, or "Escape" in the list
    QTest::addColumn<QString>("list");     // where the Escape key goes
    QTest::addColumn<QString>("clicked");  // the button that the press clicks
    QTest::addColumn<int>("result");
    QTest::newRow("selected: BitBtnExit") << "TSelForm"
                                          << "BitBtnExit"
                                          << ""
                                          << "BitBtnExit" << int(QDialog::Accepted);
    QTest::newRow("selected: Escape") << "TSelForm"
                                      << "Escape"
                                      << "SelectListBox"
                                      << "BitBtnExit" << int(QDialog::Accepted);
    QTest::newRow("related: BitBtnExit") << "TTesSubTerm"
                                         << "BitBtnExit"
                                         << ""
                                         << "BitBtnExit" << int(QDialog::Accepted);
    QTest::newRow("related: BitBtnIgnore") << "TTesSubTerm"
                                           << "BitBtnIgnore"
                                           << ""
                                           << "BitBtnIgnore" << int(QDialog::Rejected);
    QTest::newRow("related: Escape") << "TTesSubTerm"
                                     << "Escape"
                                     << "SubCheckListBox"
                                     << "BitBtnIgnore" << int(QDialog::Rejected);
}

void UdcWindowsTest::dialogButtonsAndEscape() {
    QFETCH(QString, window);
    QFETCH(QString, press);
    QFETCH(QString, list);
    QFETCH(QString, clicked);
    QFETCH(int, result);
    auto* dialog = qobject_cast<QDialog*>(windows_->byName(window));
    QVERIFY(dialog);
    const QList<QWidget*> clickedButton = controlsOf(dialog, clicked);
    QCOMPARE(clickedButton.size(), 1);
    // The spy is connected before exec, so the one click made inside the modal loop is counted.
    QSignalSpy clicks(qobject_cast<QPushButton*>(clickedButton.front()), &QPushButton::clicked);

    // exec blocks, so the press is made from a callback that receives the modal window. A modal
    // window other than this dialog is left alone.
    testing::answerNextModal([dialog, press, list](QWidget* modal) {
        if (modal != dialog) return;
        if (press == QLatin1String("Escape")) {
            // value(0) gives nullptr when the window has no control of that name.
            QWidget* target = controlsOf(dialog, list).value(0);
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
        } else {
            qobject_cast<QPushButton*>(controlsOf(dialog, press).value(0))->click();
        }
    });
    // A dialog that the press leaves open ends here, failing the comparison below.
    QTimer::singleShot(3000, dialog, [dialog] {
        if (dialog->isVisible()) dialog->done(-1);
    });
    QCOMPARE(dialog->exec(), result);
    // Exactly one click: Escape must act through the button, not close the dialog by some other
    // path.
    QCOMPARE(clicks.count(), 1);
}

void UdcWindowsTest::treeImagesAreSevenDistinctPictures() {
    // There must be seven pictures of 16 by 16. Blank has no opaque pixels, each other picture has
    // at least 40, and no two pictures are equal.
    QCOMPARE(TesImageList::count, 7);
    QList<QImage> images;
    for (int i = 0; i < TesImageList::count; ++i) {
        const QImage image = asImage(TesImageList::pixmap(i));
        QCOMPARE(image.size(), QSize(16, 16));
        QCOMPARE(TesImageList::icon(i).availableSizes().value(0), QSize(16, 16));
        const int opaque = countColours(image).opaque;
        if (i == TesImageList::Blank) {
            QCOMPARE(opaque, 0);
        } else {
            QVERIFY2(opaque >= 40, qPrintable(QStringLiteral("image %1: %2 pixels").arg(i).arg(opaque)));
        }
        // Each picture is compared with every earlier one, so any repeat is caught, for example
        // picture 5 equal to picture 2.
        for (qsizetype j = 0; j < images.size(); ++j) QVERIFY2(images[j] != image, qPrintable(QString::number(i)));
        images << image;
    }
    // "No image" and indexes beyond the list are the blank image.
    for (int index : {-1, 7, 100}) QCOMPARE(countColours(TesImageList::image(index)).opaque, 0);
}

// Picture 3 has none of the three colours; pictures 5 and 6 have both red and blue.
void UdcWindowsTest::treeImagesShowTheirColours_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("blue");
    QTest::newRow("1 closed folder") << 1 << true << false << false;
    QTest::newRow("2 open folder") << 2 << true << false << false;
    QTest::newRow("3 page of text") << 3 << false << false << false;
    QTest::newRow("4 red box to two red boxes") << 4 << false << true << false;
    QTest::newRow("5 blue box to a red box") << 5 << false << true << true;
    QTest::newRow("6 both") << 6 << false << true << true;
}

void UdcWindowsTest::treeImagesShowTheirColours() {
    QFETCH(int, index);
    QFETCH(bool, yellow);
    QFETCH(bool, red);
    QFETCH(bool, blue);
    const ColourCounts counts = countColours(TesImageList::image(index));
    // A colour the picture has covers a fair part of it; a colour it lacks is absent.
    for (const auto& [count, expected, least] :
         {std::tuple{counts.yellow, yellow, 20}, std::tuple{counts.red, red, 20}, std::tuple{counts.blue, blue, 15}}) {
        if (expected) {
            QVERIFY2(count >= least, qPrintable(QString::number(count)));
        } else {
            QCOMPARE(count, 0);
        }
    }
}

void UdcWindowsTest::nodePixmapPutsStateAndMarkerSideBySide() {
    // The pairs include marker -1, whose right half must equal the blank picture.
    for (const auto& [state, image] : {std::pair{1, 5}, std::pair{2, 6}, std::pair{3, -1}, std::pair{1, 4}}) {
        const QImage both = asImage(TesImageList::nodePixmap(state, image));
        QCOMPARE(both.size(), QSize(32, 16));
        // The left 16 columns must be the state picture, and the right 16 the marker.
        QCOMPARE(both.copy(0, 0, 16, 16), TesImageList::image(state));
        QCOMPARE(both.copy(16, 0, 16, 16), TesImageList::image(image));
    }
}

// There are six glyphs, each 16 by 16 with at least 20 opaque pixels, and each different from all
// before it.
void UdcWindowsTest::buttonGlyphsAreDistinctPictures() {
    const QList<ButtonGlyph> glyphs = {ButtonGlyph::Close,     ButtonGlyph::LocateInTree, ButtonGlyph::Search,
                                       ButtonGlyph::DeleteOne, ButtonGlyph::DeleteAll,    ButtonGlyph::CheckAll};
    QList<QImage> seen;
    for (ButtonGlyph glyph : glyphs) {
        const QImage image = buttonGlyphImage(glyph);
        QCOMPARE(image.size(), QSize(16, 16));
        QVERIFY(countColours(image).opaque >= 20);
        QVERIFY(!seen.contains(image));
        seen << image;
    }
}

// The three companions must be destroyed before the navigator's own controls, in reverse order of
// creation, while the tree and list still exist.
void UdcWindowsTest::deletingTheNavigatorDeletesItsWindowsFirst() {
    TTesForm* navigator = windows_->navigator;
    QPointer<QTreeWidget> tree = navigator->UdcTreeView;
    QPointer<QListWidget> list = navigator->TesCheckListBox;
    QStringList order;
    bool controlsAliveMeanwhile = true;
    for (QWidget* window :
         {static_cast<QWidget*>(windows_->selected.data()), static_cast<QWidget*>(windows_->related.data()),
          static_cast<QWidget*>(windows_->contents.data())}) {
        // The name is captured when connecting. Each destruction appends it to order and checks
        // that the tree and list QPointers are still non-null.
        connect(window, &QObject::destroyed, this, [&, name = window->objectName()] {
            order << name;
            controlsAliveMeanwhile = controlsAliveMeanwhile && tree && list;
        });
    }
    // A child widget that is not a window goes with the navigator as usual.
    QPointer<QWidget> inner = new QWidget(navigator);

    // Deleting the navigator directly leaves the UdcWindows QPointer null, so cleanup's delete
    // does nothing.
    delete navigator;
    QVERIFY(windows_->navigator.isNull());
    QCOMPARE(order, QStringList({"TFormUdcMsg", "TTesSubTerm", "TSelForm"}));
    QVERIFY(controlsAliveMeanwhile);
    QVERIFY(inner.isNull());
    QVERIFY(tree.isNull());
}

void UdcWindowsTest::closingTheNavigatorFreesEveryWindow() {
    windows_->navigator->show();
    QVERIFY(QTest::qWaitForWindowExposed(windows_->navigator));
    // WA_DeleteOnClose frees the navigator through a deferred delete, so QTRY_VERIFY waits for the
    // event loop. The companions go with it.
    QVERIFY(windows_->navigator->close());
    QTRY_VERIFY(windows_->navigator.isNull());
    QVERIFY(windows_->selected.isNull());
    QVERIFY(windows_->related.isNull());
    QVERIFY(windows_->contents.isNull());
}

void UdcWindowsTest::screenshots() {
    // Saves each window filled by hand in each language with that language's sample messages, then
    // two enlarged sheets of the tree pictures and the button glyphs.
    auto save = [](QWidget* window, const QString& name, const std::string& language) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY2(testing::saveScreenshot(window, name, language), qPrintable(name));
    };
    // The windows with the sample message file of each language.
    testing::inEachLanguage([&save](const std::string& language) {
        // Each language gets its own Workstation, so its sample messages replace the fixture's
        // numbered ones. The windows are destroyed when the lambda returns.
        Workstation sample;
        sample.settings.messages = testing::sampleMessages(language);
        UdcWindows windows(sample);
        fillByHand(windows, language);
        save(windows.navigator, QStringLiteral("udc_navigator_tree"), language);
        // The second screenshot of the navigator shows the index list page.
        windows.navigator->PageControlUdc->setCurrentWidget(windows.navigator->TabSheetCheckBox);
        save(windows.navigator, QStringLiteral("udc_navigator_index_list"), language);
        save(windows.selected, QStringLiteral("udc_selected_indexes"), language);
        // The one-line view of the chosen indexes: the Index button is checked and EditIndex is
        // made visible.
        windows.selected->SpeedButtonIndex->setChecked(true);
        windows.selected->EditIndex->show();
        save(windows.selected, QStringLiteral("udc_selected_indexes_in_a_line"), language);
        save(windows.related, QStringLiteral("udc_related_indexes"), language);
        save(windows.contents, QStringLiteral("udc_record_contents"), language);
    });

    QList<QImage> images;
    for (int i = 0; i < TesImageList::count; ++i) images << TesImageList::image(i);
    // The sheets are parentless labels, owned here by unique_ptr, and each is saved only once,
    // under the Russian name.
    std::unique_ptr<QLabel> imageSheet(enlargedSheet(images));
    save(imageSheet.get(), QStringLiteral("udc_tree_images"), kRussian);
    QList<QImage> glyphs;
    for (ButtonGlyph glyph : {ButtonGlyph::Close, ButtonGlyph::LocateInTree, ButtonGlyph::Search,
                              ButtonGlyph::DeleteOne, ButtonGlyph::DeleteAll, ButtonGlyph::CheckAll}) {
        glyphs << buttonGlyphImage(glyph);
    }
    std::unique_ptr<QLabel> glyphSheet(enlargedSheet(glyphs));
    save(glyphSheet.get(), QStringLiteral("udc_button_glyphs"), kRussian);
}

QTEST_MAIN(UdcWindowsTest)
#include "udc_windows_test.moc"
