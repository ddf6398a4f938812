// The workstation over a classification that 'veskodb classification' made from SKOS: it
// starts in the directory that the import filled, shows the top classes under the root,
// lists a branch's subordinates in notation order and finds a heading's word through the
// fragment button.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "startup.h"
#include "tests/window_test_support.h"

namespace {

template <class W>
W* in(QWidget* window, const char* name) {
    return veskoudc::testing::control<W>(window, name);
}

QStringList texts(const QTreeWidgetItem* parent) {
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i) out << parent->child(i)->text(0);
    return out;
}

}  // namespace

class ImportedClassificationTest : public QObject {
    Q_OBJECT
private slots:
    void init() { saved_ = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(saved_); }
    void browseAndSearch();
    void aRootWiderThanItsRecordShowsEveryClass();

private:
    QString saved_;
};

void ImportedClassificationTest::browseAndSearch() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess import;
    import.start(QStringLiteral(VESKODB_PROGRAM),
                 {QStringLiteral("classification"), dir.path(), QStringLiteral(VESKODB_CLASSIFICATION_FIXTURES "/classification.ttl"),
                  QStringLiteral("--lang"), QStringLiteral("ru")});
    QVERIFY(import.waitForFinished(120000));
    QCOMPARE(import.exitCode(), 3);  // made; the fixture's faults reported

    QDir::setCurrent(dir.path());
    QPointer<QWidget> navigator = veskoudc::startWorkstation({});
    QVERIFY(navigator);
    QVERIFY(QTest::qWaitForWindowExposed(navigator));
    auto* tree = in<QTreeWidget>(navigator, "UdcTreeView");
    QCOMPARE(texts(tree->invisibleRootItem()),
             QStringList({"0 Общий отдел", "5 Математика. Естественные науки", "6 Прикладные науки. Техника",
                          "9 География. История", "94 Всеобщая история"}));

    QTreeWidgetItem* mathematics = tree->topLevelItem(1);
    mathematics->setExpanded(true);
    QCOMPARE(texts(mathematics), QStringList({"51 Математика", "53 Физика", "54 Химия"}));
    mathematics->child(1)->setExpanded(true);
    QCOMPARE(texts(mathematics->child(1)), QStringList({"531 Механика", "535 Оптика"}));

    // The fragment button: a keyword of a heading, found in one index.
    int found = 0;
    veskoudc::testing::answerNextModal([&](QWidget* search) {
        QCOMPARE(search->objectName(), QStringLiteral("TWRmainform"));
        in<QLineEdit>(search, "FindKeyEdit")->setText(QStringLiteral("оптик"));
        in<QTableWidget>(search, "DictionGrid")->setCurrentCell(0, 1);
        in<QPushButton>(search, "SelectTermBitBtn")->click();
        in<QPushButton>(search, "RunQueryBitBtn")->click();
        found = in<QLabel>(search, "RezultLabel")->text().toInt();
        in<QPushButton>(search, "BitBtnOut")->click();
    });
    in<QPushButton>(navigator, "BitBtnEnter")->click();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(found, 1);
    auto* indexList = in<QListWidget>(navigator, "TesCheckListBox");
    QCOMPARE(indexList->count(), 1);
    QCOMPARE(indexList->item(0)->text(), QStringLiteral("535 Оптика"));

    QVERIFY(navigator->close());
    QTRY_VERIFY(navigator.isNull());
}

// The flat file read by its links alone: its 2,000 classes all hang under the root, whose
// record lists the first of them and chains continuation records for the rest.
void ImportedClassificationTest::aRootWiderThanItsRecordShowsEveryClass() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess import;
    import.start(QStringLiteral(VESKODB_PROGRAM),
                 {QStringLiteral("classification"), dir.path(), QStringLiteral(VESKODB_CLASSIFICATION_FIXTURES "/flat.ttl"),
                  QStringLiteral("--hierarchy"), QStringLiteral("skos"), QStringLiteral("--lang"), QStringLiteral("de")});
    QVERIFY(import.waitForFinished(120000));
    QCOMPARE(import.exitCode(), 0);

    QDir::setCurrent(dir.path());
    QPointer<QWidget> navigator = veskoudc::startWorkstation({});
    QVERIFY(navigator);
    QStringList expected;  // in notation order: 10, 10.01 ... 10.49, 11, ...
    for (int main = 10; main < 50; ++main) {
        expected << QStringLiteral("%1 Hauptklasse %1").arg(main);
        for (int sub = 1; sub < 50; ++sub) {
            const QString notation = QStringLiteral("%1.%2").arg(main).arg(sub, 2, 10, QLatin1Char('0'));
            expected << notation + QStringLiteral(" Klasse ") + notation;
        }
    }
    auto* tree = in<QTreeWidget>(navigator, "UdcTreeView");
    QCOMPARE(texts(tree->invisibleRootItem()), expected);

    QVERIFY(navigator->close());
    QTRY_VERIFY(navigator.isNull());
}

QTEST_MAIN(ImportedClassificationTest)
#include "imported_classification_test.moc"
