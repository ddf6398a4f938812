// The workstation over damaged copies of the sample data, started as a program starts it
// (veskoudcStart). Each case damages one file of a fresh copy; one walk then goes where
// a reader can go: a search of each search type through the fragment button (with the
// full display of a dictionary term) and the index list it fills, every branch of the
// tree, the synonym and see references of nodes, record contents and the database
// description, the help, and the selected-indexes window. The walk must end in every case with
// the program still running; every message box is answered and counted, and where the
// damage is one a reader can see, a message must have told them.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <random>

#include "tests/window_test_support.h"
#include "veskoudc.h"

namespace {

enum class Damage { None, CutShort, Scrambled, Emptied, Missing, Replaced };
// What the reader must be told: nothing at all (the undamaged data), a message box, or
// the help window saying that the help file cannot be read; Anything: no message is
// owed, since the damage does not show (or shows as an empty window only).
enum class Told { Nothing, Message, HelpNotice, Anything };

}  // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(Told)

namespace {

// Damages the file at path as damage says; seed picks the scrambled bytes, content
// replaces the file.
bool damageFile(const QString& path, Damage damage, quint32 seed, const QByteArray& content) {
    QFile file(path);
    switch (damage) {
        case Damage::None:
            return true;
        case Damage::Missing:
            return file.remove();
        case Damage::Emptied:
            return file.resize(0);
        case Damage::CutShort:
            return file.resize(file.size() / 2);
        case Damage::Replaced:
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
            return file.write(content) == content.size();
        case Damage::Scrambled: {
            if (!file.open(QIODevice::ReadWrite)) return false;
            QByteArray bytes = file.readAll();
            if (bytes.isEmpty()) return false;
            // One byte in forty, at least eight, each replaced by a byte of the generator
            // (raw mt19937 words: the same bytes on every platform).
            std::mt19937 generator(seed);
            const qsizetype count = std::max<qsizetype>(8, bytes.size() / 40);
            for (qsizetype i = 0; i < count; ++i) {
                const qsizetype at = static_cast<qsizetype>(generator() % static_cast<quint32>(bytes.size()));
                bytes[at] = static_cast<char>(generator() & 0xff);
            }
            return file.seek(0) && file.write(bytes) == bytes.size();
        }
    }
    return false;
}

// A copy of the sample data in directory: the databases, formats, menus, catalogue and
// the workstation's files, with the parameter files pointing at the copy.
bool copySampleData(const QString& directory) {
    const QString sample = veskoudc::testing::sampleDataDirectory();
    QDirIterator files(sample, QDir::Files);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        const QString name = file.fileName();
        if (name.endsWith(QLatin1String(".import.txt")) || name.endsWith(QLatin1String(".cmake"))) continue;
        if (!QFile::copy(file.filePath(), directory + QLatin1Char('/') + name)) return false;
    }
    for (const char* parameters : {"UDC.PAR", "MORPH.PAR"}) {
        QFile file(directory + QLatin1Char('/') + QLatin1String(parameters));
        if (!file.open(QIODevice::ReadWrite)) return false;
        QByteArray text = file.readAll();
        text.replace(QFile::encodeName(sample + QLatin1Char('/')), QFile::encodeName(directory + QLatin1Char('/')));
        if (!file.resize(0) || file.write(text) != text.size()) return false;
    }
    return true;
}

// Answers every modal window while it lives. Message boxes are counted and accepted; a
// window of the workstation that a step of the walk waits for is handed to that step
// (from a timer of its own, so that windows the step opens are answered meanwhile); the
// progress window closes itself; any other modal window is noted and closed.
class ModalAnswerer : public QObject {
public:
    ModalAnswerer() {
        poll_.setInterval(1);
        connect(&poll_, &QTimer::timeout, this, [this] { answer(); });
        poll_.start();
    }
    ~ModalAnswerer() override {
        for (const QPointer<QWidget>& window : answered_) {
            if (window) window->removeEventFilter(this);
        }
    }

    // Runs command; step gets the window named name if command opens it, and the window
    // is closed after the step if it is still open. True when the step ran.
    bool inWindow(const QString& name, const std::function<void()>& command, std::function<void(QWidget*)> step) {
        waitingName_ = name;
        step_ = std::move(step);
        stepRan_ = false;
        command();
        waitingName_.clear();
        step_ = nullptr;
        return stepRan_;
    }

    const QStringList& messages() const { return messages_; }
    const QStringList& otherWindows() const { return otherWindows_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            answered_.removeAll(QPointer<QWidget>(static_cast<QWidget*>(watched)));
        }
        return false;
    }

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || answered_.contains(QPointer<QWidget>(modal))) return;
        answered_ << modal;
        modal->installEventFilter(this);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages_ << box->text();
            box->accept();
        } else if (modal->objectName() == QLatin1String("TMySearchForm")) {
            // The progress window ends with its search.
        } else if (step_ && modal->objectName() == waitingName_) {
            auto step = std::move(step_);
            step_ = nullptr;
            QTimer::singleShot(0, modal, [this, step, window = QPointer<QWidget>(modal)] {
                step(window);
                stepRan_ = true;
                if (window && window->isVisible()) window->close();
            });
        } else {
            otherWindows_ << modal->objectName();
            modal->close();
        }
    }

    QTimer poll_;
    QList<QPointer<QWidget>> answered_;
    QString waitingName_;
    std::function<void(QWidget*)> step_;
    bool stepRan_ = false;
    QStringList messages_;
    QStringList otherWindows_;
};

template <class W>
W* in(QWidget* window, const char* name) {
    return window->findChild<W*>(QString::fromLatin1(name));
}

// How far the walk went.
struct Reach {
    int branchesOpened = 0;
    int referenceWindows = 0;
    int contentWindows = 0;
    int contentsShown = 0;  // windows that showed some text
    int searchesRun = 0;
    int listEntries = 0;
    int selectedWindows = 0;
    QString helpText;
    bool treeEmpty = false;
    QString treeNotice;  // what the navigator says on the tree's page, when it says anything
};

// Opens node and every branch below it, closing each again once it has been read, as a
// reader looking through the tree does (and so that the tree stays short). A damaged
// classification may lead in circles: the walk goes no deeper than maxDepth and opens
// no more than maxBranches.
void openBranches(QTreeWidgetItem* node, int depth, Reach* reach) {
    constexpr int maxDepth = 40;
    constexpr int maxBranches = 3000;
    if (node->childCount() == 0 || depth > maxDepth || reach->branchesOpened >= maxBranches) return;
    node->setExpanded(true);
    ++reach->branchesOpened;
    for (int i = 0; i < node->childCount(); ++i) openBranches(node->child(i), depth + 1, reach);
    node->setExpanded(false);
}

void openEveryBranch(QTreeWidget* tree, Reach* reach) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) openBranches(tree->topLevelItem(i), 0, reach);
}

QList<QTreeWidgetItem*> nodesWithMarker(QTreeWidget* tree, std::initializer_list<int> markers, int most) {
    QList<QTreeWidgetItem*> found;
    for (QTreeWidgetItemIterator it(tree); *it && found.size() < most; ++it) {
        const int marker = (*it)->data(0, Qt::UserRole + 1).toInt();
        if (std::find(markers.begin(), markers.end(), marker) != markers.end()) found << *it;
    }
    return found;
}

// The reference markers of the tree's nodes: synonyms, see references, both.
constexpr int kSynonymMarker = 4;
constexpr int kSeeMarker = 5;
constexpr int kBothMarkers = 6;
// How many nodes the walk opens references and record contents for.
constexpr int kNodesVisited = 5;

// A search of each search type in the search window: the first dictionary term after a
// key (or a typed notation where the type has no dictionary) with its full display, run.
// The keywords go last, so that their many records fill the index list. A damaged file
// of search types may list a thousand: the walk tries the first maxTypes.
void searchEveryType(QWidget* search, Reach* reach) {
    constexpr int maxTypes = 8;
    auto* types = in<QComboBox>(search, "SearchTypeComboBox");
    auto* key = in<QLineEdit>(search, "FindKeyEdit");
    auto* dictionary = in<QTableWidget>(search, "DictionGrid");
    auto* terms = in<QTableWidget>(search, "TermGrid");
    auto* menu = search->findChild<QMenu*>(QStringLiteral("PopupMenu"));
    auto* full = search->findChild<QAction*>(QStringLiteral("PopupFull"));
    QVERIFY(types && key && dictionary && terms && menu && full);
    for (int type = std::min(types->count(), maxTypes) - 1; type >= 0; --type) {
        types->setCurrentIndex(type);
        emit types->activated(type);
        if (type == 0) key->setText(QStringLiteral("наук"));
        const bool hasDictionary = !dictionary->isColumnHidden(1) && dictionary->rowCount() > 0 &&
                                   dictionary->item(0, 1) && !dictionary->item(0, 1)->text().isEmpty();
        if (hasDictionary) {
            dictionary->setCurrentCell(0, 1);
            in<QPushButton>(search, "SelectTermBitBtn")->click();
            // The full display of the term: a right click on its row, then the command.
            const QPoint at(5, dictionary->rowViewportPosition(0) + dictionary->rowHeight(0) / 2);
            QContextMenuEvent request(QContextMenuEvent::Mouse, at, dictionary->viewport()->mapToGlobal(at));
            QApplication::sendEvent(dictionary->viewport(), &request);
            menu->hide();
            if (full->isEnabled()) full->trigger();
        } else {
            if (!terms->item(0, 0)) terms->setItem(0, 0, new QTableWidgetItem);
            terms->item(0, 0)->setText(QStringLiteral("53"));
        }
        if (terms->item(0, 0) && !terms->item(0, 0)->text().isEmpty()) {
            in<QPushButton>(search, "RunQueryBitBtn")->click();
            ++reach->searchesRun;
        }
        in<QPushButton>(search, "ClearTermBitBtn")->click();
    }
}

// The walk over the navigator of a started workstation, which it leaves open.
void walk(ModalAnswerer& answerer, const QPointer<QWidget>& navigator, Reach* reach) {
    QVERIFY(navigator);
    QVERIFY(QTest::qWaitForWindowExposed(navigator));
    auto* tabs = in<QTabWidget>(navigator, "PageControlUdc");
    auto* tree = in<QTreeWidget>(navigator, "UdcTreeView");
    auto* indexList = in<QListWidget>(navigator, "TesCheckListBox");
    QVERIFY(tabs && tree && indexList);
    reach->treeEmpty = tree->topLevelItemCount() == 0;
    if (auto* notice = in<QLabel>(navigator, "NoDatabaseLabel"); notice && notice->isVisibleTo(navigator)) {
        reach->treeNotice = notice->text();
    }

    // A fragment of the classification: a search of each type, whose last result fills
    // the index list; two of its entries are chosen.
    answerer.inWindow(
        QStringLiteral("TWRmainform"), [&] { in<QPushButton>(navigator, "BitBtnEnter")->click(); },
        [&](QWidget* search) { searchEveryType(search, reach); });
    QVERIFY(navigator);
    reach->listEntries = indexList->count();
    for (int row = 0; row < std::min(2, indexList->count()); ++row) {
        indexList->setCurrentRow(row);
        indexList->item(row)->setCheckState(Qt::Checked);
    }

    // The tree, every branch of it.
    tabs->setCurrentWidget(in<QWidget>(navigator, "TabSheetTree"));
    openEveryBranch(tree, reach);

    // The references of the first nodes that have them; OK locates the first one.
    const auto visitReferences = [&](const char* button, std::initializer_list<int> markers) {
        for (QTreeWidgetItem* node : nodesWithMarker(tree, markers, kNodesVisited)) {
            tree->setCurrentItem(node);
            reach->referenceWindows += answerer.inWindow(
                QStringLiteral("TTesSubTerm"), [&] { in<QPushButton>(navigator, button)->click(); },
                [](QWidget* related) {
                    auto* list = in<QListWidget>(related, "SubCheckListBox");
                    if (list->count() == 0) return;
                    list->setCurrentRow(0);
                    in<QPushButton>(related, "BitBtnExit")->click();
                });
            if (!navigator) return;
        }
    };
    visitReferences("BitBtnSinonim", {kSynonymMarker, kBothMarkers});
    visitReferences("BitBtnSee", {kSeeMarker, kBothMarkers});
    QVERIFY(navigator);

    // Record contents of the first nodes, and the database description.
    QList<QTreeWidgetItem*> firstNodes;
    for (QTreeWidgetItemIterator it(tree); *it && firstNodes.size() < kNodesVisited; ++it) firstNodes << *it;
    const auto readContents = [&](const char* button) {
        reach->contentWindows += answerer.inWindow(
            QStringLiteral("TFormUdcMsg"), [&] { in<QPushButton>(navigator, button)->click(); },
            [&](QWidget* contents) {
                reach->contentsShown += !in<QPlainTextEdit>(contents, "RichEditUDC")->toPlainText().isEmpty();
            });
    };
    for (QTreeWidgetItem* node : firstNodes) {
        tree->setCurrentItem(node);
        readContents("ButtonRec");
    }
    readContents("ButtonBD");

    // The help, as F1 on the tree shows it.
    QTest::keyClick(tree, Qt::Key_F1);
    if (QWidget* help = navigator->findChild<QWidget*>(QStringLiteral("HelpWindow"))) {
        reach->helpText = in<QTextBrowser>(help, "HelpBrowser")->toPlainText();
        help->close();
    }

    // The selected indexes, with two nodes of the tree chosen as well: their line, and
    // one deleted.
    for (int row = 0; row < std::min(2, tree->topLevelItemCount()); ++row) {
        tree->topLevelItem(row)->setCheckState(0, Qt::Checked);
    }
    reach->selectedWindows += answerer.inWindow(
        QStringLiteral("TSelForm"), [&] { in<QPushButton>(navigator, "ButtonSelected")->click(); },
        [](QWidget* selected) {
            auto* line = in<QPushButton>(selected, "SpeedButtonIndex");
            line->click();
            line->click();
            in<QListWidget>(selected, "SelectListBox")->setCurrentRow(0);
            in<QPushButton>(selected, "BitBtnDel")->click();
            in<QPushButton>(selected, "BitBtnExit")->click();
        });
    QVERIFY(navigator);
}

}  // namespace

class DamagedDataTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void init() { saved_ = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(saved_); }
    void aReaderWalksThroughDamagedData_data();
    void aReaderWalksThroughDamagedData();

private:
    QString saved_;
};

void DamagedDataTest::aReaderWalksThroughDamagedData_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Told>("told");

    QTest::newRow("undamaged") << QString() << Damage::None << 0u << QByteArray() << Told::Nothing;

    // Every file of both databases, cut short, scrambled, emptied and missing. The
    // libraries read damaged databases quietly: a record or term that cannot be read is
    // passed over, and an unreadable classification leaves the tree empty with a notice on
    // the navigator's tree page (checked for every case below); a located index
    // whose parents cannot be read is reported. The morphology database only widens
    // keywords: without it they are searched as typed.
    const char* const extensions[] = {"mst", "xrf", "cnt", "n01", "l01", "n02", "l02", "ifp"};
    for (const char* database : {"UDC", "MORPH"}) {
        for (const char* extension : extensions) {
            const QString file = QStringLiteral("%1.%2").arg(QLatin1String(database), QLatin1String(extension));
            const auto row = [&](const char* how) { return (file + QLatin1Char(' ') + QLatin1String(how)).toUtf8(); };
            QTest::newRow(row("cut short").constData()) << file << Damage::CutShort << 0u << QByteArray() << Told::Anything;
            for (quint32 seed : {1u, 2u, 3u}) {
                QTest::newRow(qPrintable(file + QStringLiteral(" scrambled %1").arg(seed)))
                    << file << Damage::Scrambled << seed << QByteArray() << Told::Anything;
            }
            QTest::newRow(row("emptied").constData()) << file << Damage::Emptied << 0u << QByteArray() << Told::Anything;
            QTest::newRow(row("missing").constData()) << file << Damage::Missing << 0u << QByteArray() << Told::Anything;
        }
    }

    const QByteArray garbage("\x01\xff\x00\x7f=\r\n[\x80\x81]\n=\n\n\xfe", 16);
    const auto replaced = [](const char* name, const char* file, const QByteArray& content, Told told) {
        QTest::newRow(name) << QString::fromLatin1(file) << Damage::Replaced << 0u << content << told;
    };
    const auto damaged = [](const char* name, const char* file, Damage damage, Told told) {
        QTest::newRow(name) << QString::fromLatin1(file) << damage << 7u << QByteArray() << told;
    };

    // The configuration, and the database's own file of search types.
    damaged("configuration missing", "veskor0.ini", Damage::Missing, Told::Anything);
    damaged("configuration scrambled", "veskor0.ini", Damage::Scrambled, Told::Anything);
    replaced("configuration of absurd numbers", "veskor0.ini",
             "[Main]\r\nDatapath=.\\\r\nMaxCont=-2147483648\r\nScalable=99999999999\r\nBaseCodeDos=-1\r\n",
             Told::Anything);
    replaced("configuration naming a missing catalogue", "veskor0.ini", "[Main]\r\nDBNNAMECAT=none.mnu\r\n",
             Told::Message);
    replaced("search types of absurd numbers", "UDC.ini",
             "[Search]\r\nItemNumb=2147483647\r\nItemName0=A\r\nItemPref0=U=\r\nItemDictionType0=-7\r\n"
             "ItemName1=B\r\nItemPref1=K=\r\nItemDictionType1=1\r\nItemMenu1=NONE.MNU\r\nCvalifNumb=-1\r\n",
             Told::Anything);
    damaged("search types scrambled", "UDC.ini", Damage::Scrambled, Told::Anything);
    damaged("search types missing", "UDC.ini", Damage::Missing, Told::Anything);

    // The catalogue.
    damaged("catalogue missing", "dbnam3.mnu", Damage::Missing, Told::Message);
    damaged("catalogue emptied", "dbnam3.mnu", Damage::Emptied, Told::Message);
    damaged("catalogue scrambled", "dbnam3.mnu", Damage::Scrambled, Told::Anything);
    replaced("catalogue unterminated", "dbnam3.mnu", "UDC\r\nclassification\r\nMORPH", Told::Anything);
    replaced("catalogue naming no database", "dbnam3.mnu", "NOSUCH\r\nnone\r\n*****\r\n", Told::Anything);
    replaced("catalogue of garbage", "dbnam3.mnu", garbage, Told::Anything);

    // The parameter files.
    replaced("parameters pointing nowhere", "UDC.PAR", "1=/nonexistent/\r\n2=/nonexistent/\r\n3=/nonexistent/\r\n",
             Told::Anything);
    replaced("parameters of a path too long", "UDC.PAR", "2=/" + QByteArray(5000, 'x') + "/\r\n", Told::Message);
    replaced("parameters of garbage", "UDC.PAR", garbage, Told::Anything);
    damaged("morphology parameters scrambled", "MORPH.PAR", Damage::Scrambled, Told::Anything);

    // The message file: without it the windows have no texts, but go on.
    damaged("messages missing", "VESKOMSG.TXT", Damage::Missing, Told::Anything);
    damaged("messages cut short", "VESKOMSG.TXT", Damage::CutShort, Told::Anything);
    damaged("messages scrambled", "VESKOMSG.TXT", Damage::Scrambled, Told::Anything);

    // The help file.
    damaged("help missing", "wrvesko.hlp", Damage::Missing, Told::HelpNotice);
    damaged("help emptied", "wrvesko.hlp", Damage::Emptied, Told::Anything);
    damaged("help scrambled", "wrvesko.hlp", Damage::Scrambled, Told::Anything);

    // The menu of the main classes.
    damaged("menu missing", "UDCCLASS.MNU", Damage::Missing, Told::Anything);
    damaged("menu scrambled", "UDCCLASS.MNU", Damage::Scrambled, Told::Anything);
    replaced("menu of garbage", "UDCCLASS.MNU", garbage, Told::Anything);

    // The display formats: of the record contents, and of the full display of terms.
    const QByteArray nested = QByteArray(4000, '(') + "v3" + QByteArray(4000, ')');
    for (const char* format : {"UDC.pft", "UDCBRF.pft", "UDCREF.pft"}) {
        const QString name = QString::fromLatin1(format);
        replaced(qPrintable(name + QStringLiteral(" of garbage")), format, garbage, Told::Anything);
        replaced(qPrintable(name + QStringLiteral(" nested endlessly")), format, nested, Told::Anything);
        replaced(qPrintable(name + QStringLiteral(" unterminated")), format, "'open literal v3,(v10", Told::Anything);
        damaged(qPrintable(name + QStringLiteral(" missing")), format, Damage::Missing, Told::Anything);
    }
}

void DamagedDataTest::aReaderWalksThroughDamagedData() {
    QFETCH(QString, file);
    QFETCH(Damage, damage);
    QFETCH(quint32, seed);
    QFETCH(QByteArray, content);
    QFETCH(Told, told);

    QTemporaryDir copy;
    QVERIFY(copy.isValid());
    QVERIFY(copySampleData(copy.path()));
    if (damage != Damage::None) QVERIFY(damageFile(copy.filePath(file), damage, seed, content));
    QDir::setCurrent(copy.path());

    ModalAnswerer answerer;
    Reach reach;
    QPointer<QWidget> navigator = veskoudcStart({});
    walk(answerer, navigator, &reach);
    // Closing the navigator ends the workstation, whatever the walk found.
    if (navigator) navigator->close();
    QTRY_VERIFY(navigator.isNull());
    if (QTest::currentTestFailed()) return;

    const QStringList& messages = answerer.messages();
    qInfo().noquote() << QStringLiteral("branches %1, reference windows %2, contents %3, searches %4, list %5, "
                                        "selected %6; %7 messages")
                             .arg(reach.branchesOpened)
                             .arg(reach.referenceWindows)
                             .arg(reach.contentWindows)
                             .arg(reach.searchesRun)
                             .arg(reach.listEntries)
                             .arg(reach.selectedWindows)
                             .arg(messages.size())
                      << (messages.isEmpty() ? QString() : QStringLiteral(", first: ") + messages.first());
    QVERIFY2(answerer.otherWindows().isEmpty(), qPrintable(answerer.otherWindows().join(QLatin1Char(' '))));
    // Damage that leaves the tree empty is never silent: the navigator says so.
    if (reach.treeEmpty) QVERIFY2(!reach.treeNotice.isEmpty(), "an empty tree without a word");
    switch (told) {
        case Told::Nothing:
            QCOMPARE(messages, QStringList());
            // The walk reaches every part of the undamaged sample.
            QVERIFY(reach.branchesOpened > 100);
            QCOMPARE(reach.referenceWindows, 2 * kNodesVisited);
            QCOMPARE(reach.contentWindows, kNodesVisited + 1);
            QCOMPARE(reach.contentsShown, reach.contentWindows);
            QVERIFY(reach.searchesRun >= 5);
            QVERIFY(reach.listEntries > 2);
            QCOMPARE(reach.selectedWindows, 1);
            QVERIFY(!reach.helpText.isEmpty());
            break;
        case Told::Message:
            QVERIFY2(!messages.isEmpty(), "the damage was not reported");
            break;
        case Told::HelpNotice:
            QVERIFY2(reach.helpText.contains(file), qPrintable(reach.helpText));
            break;
        case Told::Anything:
            break;
    }
}

QTEST_MAIN(DamagedDataTest)
#include "damaged_data_test.moc"
