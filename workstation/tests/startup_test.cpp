// The workstation as a program starts it: through libveskoudc.so's veskoudcStart, seen
// from outside by the windows' names and Qt classes only.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "tests/window_test_support.h"
#include "veskoudc.h"

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsTheWindowsInOrderWithTheNavigatorShown();
    void closingTheNavigatorFreesEveryWindow();
    void aMissingCatalogueIsReportedAndTheProgramGoesOn();
    void anEmptyCatalogueIsReported();
    void screenshots();

private:
    // A working directory holding the sample configuration and message files whose data
    // directory is dataDirectory.
    QString workingDirectoryWith(const QString& dataDirectory);
    // Holds the current directory at the start of each test and is put back in cleanup, because
    // the tests change it with QDir::setCurrent.
    QString savedDirectory_;
    // One temporary directory serves the whole test object, and workingDirectoryWith rewrites its
    // files for each test that uses it.
    QTemporaryDir temporary_;
};

void StartupTest::init() { savedDirectory_ = QDir::currentPath(); }

void StartupTest::cleanup() { QDir::setCurrent(savedDirectory_); }

// Copies the two message files from the sample, removing any earlier copy first because
// QFile::copy does not overwrite. It then writes a veskor0.ini whose [Main] Datapath is
// dataDirectory, with CRLF line endings.
QString StartupTest::workingDirectoryWith(const QString& dataDirectory) {
    const QString sample = veskoudc::testing::sampleDataDirectory();
    for (const QString file : {"VESKOMSG.TXT", "VESKOMSG.en.TXT"}) {
        QFile::remove(temporary_.filePath(file));
        QFile::copy(sample + "/" + file, temporary_.filePath(file));
    }
    QFile ini(temporary_.filePath("veskor0.ini"));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write(("[Main]\r\nDatapath=" + dataDirectory + "\r\n").toUtf8());
    ini.close();
    return temporary_.path();
}

namespace {
// The top-level windows of the workstation in the order they were made.
QStringList windowOrder(QWidget* navigator) {
    // The navigator comes first, followed by its QDialog children in the order children() returns
    // them.
    QStringList names{navigator->objectName()};
    for (QObject* child : navigator->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->inherits("QDialog")) names << widget->objectName();
    }
    return names;
}

// The splash is found among the top-level widgets by its object name TLabelForm.
bool splashExists() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "TLabelForm") return true;
    }
    return false;
}
}  // namespace

void StartupTest::startsTheWindowsInOrderWithTheNavigatorShown() {
    // Starting from the sample directory lets the program find its configuration and catalogue
    // there.
    QDir::setCurrent(veskoudc::testing::sampleDataDirectory());
    QPointer<QWidget> navigator = veskoudcStart({});
    QVERIFY(navigator);
    QCOMPARE(windowOrder(navigator),
             QStringList({"TTesForm", "TSelForm", "TTesSubTerm", "TFormUdcMsg", "TNumberForm", "TWRmainform",
                          "TMySearchForm"}));
    QVERIFY(navigator->isVisible());
    QVERIFY(navigator->isWindow());
    // The splash is already gone when veskoudcStart returns.
    QVERIFY(!splashExists());
    QVERIFY(!navigator->findChild<QWidget*>("TWRmainform")->isVisible());  // shown only when asked for
    QVERIFY(!navigator->windowTitle().isEmpty());
    QVERIFY(!navigator->windowTitle().startsWith('@'));
    QVERIFY(QTest::qWaitForWindowExposed(navigator));
    // Closing the navigator is expected to delete it, which turns the QPointer null.
    navigator->close();
    QTRY_VERIFY(!navigator);
}

void StartupTest::closingTheNavigatorFreesEveryWindow() {
    QDir::setCurrent(veskoudc::testing::sampleDataDirectory());
    QPointer<QWidget> navigator = veskoudcStart({});
    QList<QPointer<QWidget>> windows;
    // Each named window is held by a QPointer and checked to exist. After the navigator closes,
    // every one of them must be null.
    for (const char* name : {"TSelForm", "TTesSubTerm", "TFormUdcMsg", "TWRmainform", "TMySearchForm"}) {
        windows << QPointer<QWidget>(navigator->findChild<QWidget*>(name));
        QVERIFY2(windows.back(), name);
    }
    navigator->close();
    QTRY_VERIFY(!navigator);
    for (const auto& window : windows) QVERIFY(!window);
}

void StartupTest::aMissingCatalogueIsReportedAndTheProgramGoesOn() {
    // A data path of ".\\" points the program at the temporary working directory, which holds no
    // dbnam3.mnu.
    QDir::setCurrent(workingDirectoryWith(".\\"));
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The message box shown during startup is captured here and accepted, so startup goes on to
    // show the navigator.
    veskoudc::testing::answerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        box->accept();
    });
    QPointer<QWidget> navigator = veskoudcStart({});
    QVERIFY(navigator && navigator->isVisible());
    // The error text ends with the full path of the missing catalogue.
    QVERIFY2(text.endsWith(temporary_.filePath("dbnam3.mnu")), qPrintable(text));
    QVERIFY(!caption.isEmpty());
    QCOMPARE(icon, QMessageBox::Critical);
    // The navigator says why it is empty.
    auto* tree = navigator->findChild<QTreeWidget*>("UdcTreeView");
    QVERIFY(tree);
    QCOMPARE(tree->topLevelItemCount(), 0);
    auto* notice = navigator->findChild<QLabel*>("NoDatabaseLabel");
    QVERIFY(notice && notice->isVisible());
    QVERIFY(notice->text().contains("dbnam3.mnu"));
    navigator->close();
    QTRY_VERIFY(!navigator);
}

void StartupTest::anEmptyCatalogueIsReported() {
    QDir::setCurrent(workingDirectoryWith(".\\"));
    // A catalogue holding only one line of asterisks still brings up a message box, but this time
    // its text does not name the file.
    QFile catalogue(temporary_.filePath("dbnam3.mnu"));
    catalogue.open(QIODevice::WriteOnly | QIODevice::Truncate);
    catalogue.write("*****\r\n");
    catalogue.close();
    QString text;
    veskoudc::testing::answerNextModal([&](QWidget* modal) {
        text = static_cast<QMessageBox*>(modal)->text();
        modal->close();
    });
    QPointer<QWidget> navigator = veskoudcStart({});
    QVERIFY(!text.isEmpty());
    QVERIFY(!text.contains("dbnam3.mnu"));
    navigator->close();
    QTRY_VERIFY(!navigator);
}

// The navigator as the program starts it in each language, on the sample and without a
// catalogue.
void StartupTest::screenshots() {
    for (const std::string& language : veskoudc::testing::screenshotLanguages()) {
        const QStringList option{QStringLiteral("--lang"), QString::fromStdString(language)};
        QDir::setCurrent(veskoudc::testing::sampleDataDirectory());
        QPointer<QWidget> navigator = veskoudcStart(option);
        QVERIFY(QTest::qWaitForWindowExposed(navigator));
        QVERIFY(veskoudc::testing::saveScreenshot(navigator, "navigator", language));
        navigator->close();
        QTRY_VERIFY(!navigator);

        // In the second pass there is no catalogue, and the error box is closed so the empty
        // navigator can be captured.
        QDir::setCurrent(workingDirectoryWith(".\\"));
        veskoudc::testing::answerNextModal([](QWidget* modal) { modal->close(); });
        navigator = veskoudcStart(option);
        QVERIFY(QTest::qWaitForWindowExposed(navigator));
        QVERIFY(veskoudc::testing::saveScreenshot(navigator, "navigator-without-catalogue", language));
        navigator->close();
        QTRY_VERIFY(!navigator);
    }
}

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
