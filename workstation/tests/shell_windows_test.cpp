// The window rules of the shell: message texts, font faces, the splash.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

#include "search/search_window.h"
#include "shell/splash_window.h"
#include "shell/controls.h"
#include "shell/help_window.h"
#include "shell/window_text.h"
#include "shell/workstation.h"
#include "tests/window_test_support.h"

using namespace veskoudc;

namespace {
// Messages "m0" .. "m9".
MessageList tenMessages() {
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i) lines.push_back("m" + std::to_string(i));
    return MessageList(lines);
}
}  // namespace

class ShellWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void substituteMessagesReplacesOnlyWholeMessageNumbers_data();
    void substituteMessagesReplacesOnlyWholeMessageNumbers();
    void substituteMessagesCoversItemsTabsLinesAndMenus();
    void applyFontNameSetsTheFaceOfTheKindsThatTakeIt();
    void splashReadsTheSettingsAndShowsItsTexts();
    void helpOpensAtATopicAndF1FindsTheControlsTopic();
    void helpSaysWhenItsFileCannotBeRead();
    void showingTheSearchWindowTurnsTheConversionOn();
    void screenshots();
};

// Each row pairs a text with what substitution should leave. With the ten messages of tenMessages,
// @N is replaced only when N is 1 to 9 and nothing follows the digits. So @5 becomes m5, the sixth
// entry of m0..m9, while @0, @10, @5x and @+5 stay as they are.
void ShellWindowsTest::substituteMessagesReplacesOnlyWholeMessageNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("@5 is the sixth line") << "@5"
                                          << "m5";
    QTest::newRow("@9 is the last line") << "@9"
                                         << "m9";
    QTest::newRow("@0 stays") << "@0"
                              << "@0";
    QTest::newRow("a bare @ stays") << "@"
                                    << "@";
    QTest::newRow("characters after the digits") << "@5x"
                                                 << "@5x";
    QTest::newRow("N not below the number of messages") << "@10"
                                                        << "@10";
    QTest::newRow("a sign is not a digit") << "@+5"
                                           << "@+5";
    QTest::newRow("plain text") << "Text"
                                << "Text";
}

// The same text goes on the window title, the label's text and tooltip, the button caption, the
// group box title and a label nested in the box. One row therefore checks that substitution
// reaches every one of these properties and goes down into children.
void ShellWindowsTest::substituteMessagesReplacesOnlyWholeMessageNumbers() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QWidget window;
    window.setWindowTitle(text);
    auto* label = makeControl<QLabel>(&window, "Label", ControlKind::Label);
    label->setText(text);
    label->setToolTip(text);
    auto* button = makeControl<QPushButton>(&window, "Button", ControlKind::Button);
    button->setText(text);
    auto* box = makeControl<QGroupBox>(&window, "Box", ControlKind::GroupBox);
    box->setTitle(text);
    auto* inner = makeControl<QLabel>(box, "Inner", ControlKind::Label);  // controls inside controls too
    inner->setText(text);
    substituteMessages(&window, tenMessages());
    QCOMPARE(window.windowTitle(), expected);
    QCOMPARE(label->text(), expected);
    QCOMPARE(label->toolTip(), expected);
    QCOMPARE(button->text(), expected);
    QCOMPARE(box->title(), expected);
    QCOMPARE(inner->text(), expected);
}

// Each combo item, list item, tab caption, memo line and menu action is matched as a separate
// text. So the memo "@4\nline\n@5" becomes "m4\nline\nm5" line by line.
void ShellWindowsTest::substituteMessagesCoversItemsTabsLinesAndMenus() {
    QWidget window;
    auto* combo = makeControl<QComboBox>(&window, "Combo", ControlKind::ComboBox);
    combo->addItems({"@1", "@0", "Word"});
    auto* list = makeControl<QListWidget>(&window, "List", ControlKind::ListBox);
    list->addItems({"@2", "@12"});
    auto* tabs = makeControl<QTabWidget>(&window, "Tabs", ControlKind::PageControl);
    tabs->addTab(new QWidget, "@3");
    auto* memo = makeControl<QPlainTextEdit>(&window, "Memo", ControlKind::Memo);
    memo->setPlainText("@4\nline\n@5");
    // The RichEdit kind is a QPlainTextEdit just like the memo, yet its @4 is expected to stay.
    // Substitution therefore goes by the control kind, not by the Qt class.
    auto* record = makeControl<QPlainTextEdit>(&window, "Record", ControlKind::RichEdit);
    record->setPlainText("@4");
    // The menu carries no control kind and is only a child of the window. Its submenu @7 and that
    // submenu's action @8 are expected to be substituted too.
    auto* menu = new QMenu(&window);
    menu->addAction("@0");
    menu->addAction("@6");
    menu->addAction("@99");  // the message file lacks it: it stays
    menu->addMenu("@7")->addAction("@8");
    substituteMessages(&window, tenMessages());

    QCOMPARE(combo->itemText(0), QString("m1"));
    QCOMPARE(combo->itemText(1), QString("@0"));
    QCOMPARE(combo->itemText(2), QString("Word"));
    QCOMPARE(list->item(0)->text(), QString("m2"));
    // 12 is not below the ten messages, so @12 stays.
    QCOMPARE(list->item(1)->text(), QString("@12"));
    QCOMPARE(tabs->tabText(0), QString("m3"));
    QCOMPARE(memo->toPlainText(), QString("m4\nline\nm5"));
    QCOMPARE(record->toPlainText(), QString("@4"));
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions[0]->text(), QString("m0"));  // menu captions have no lower bound
    QCOMPARE(actions[1]->text(), QString("m6"));
    QCOMPARE(actions[2]->text(), QString("@99"));
    QCOMPARE(actions[3]->text(), QString("m7"));
    QCOMPARE(actions[3]->menu()->actions()[0]->text(), QString("m8"));
}

// After the call, only the label, the glyph button and the group box carry Liberation Serif. The
// window, the plain button, the button inside the box and the check list keep Liberation Mono.
void ShellWindowsTest::applyFontNameSetsTheFaceOfTheKindsThatTakeIt() {
    QWidget window;
    // The label inherits this font, and its pixel size of 12 is checked at the end to show that
    // applyFontName keeps the size.
    window.setFont(windowFont("Liberation Mono", 12));
    auto* label = makeControl<QLabel>(&window, "Label", ControlKind::Label);
    auto* plain = makeControl<QPushButton>(&window, "Plain", ControlKind::Button);
    auto* glyph = makeControl<QPushButton>(&window, "Glyph", ControlKind::GlyphButton);
    auto* symbols = makeControl<QPushButton>(&window, "Symbols", ControlKind::GlyphButton);
    // Unlike Glyph, this glyph button is expected to keep its Wingdings face after applyFontName.
    symbols->setFont(QFont("Wingdings"));
    auto* box = makeControl<QGroupBox>(&window, "Box", ControlKind::GroupBox);
    // This button is expected to keep Liberation Mono even though the group box around it takes
    // the new face.
    auto* inBox = makeControl<QPushButton>(box, "InBox", ControlKind::Button);
    auto* checks = makeControl<QListWidget>(&window, "Checks", ControlKind::CheckListBox);
    applyFontName(&window, "Liberation Serif");

    QCOMPARE(label->font().family(), QString("Liberation Serif"));
    QCOMPARE(glyph->font().family(), QString("Liberation Serif"));
    QCOMPARE(box->font().family(), QString("Liberation Serif"));
    QCOMPARE(window.font().family(), QString("Liberation Mono"));
    QCOMPARE(plain->font().family(), QString("Liberation Mono"));
    QCOMPARE(inBox->font().family(), QString("Liberation Mono"));
    QCOMPARE(checks->font().family(), QString("Liberation Mono"));
    QCOMPARE(symbols->font().family(), QString("Wingdings"));
    QCOMPARE(label->font().pixelSize(), 12);  // only the face changes
}

// Constructing the splash reads the settings from the data directory. The configuration path is
// that directory plus veskor0.ini, and the sample holds more than 700 messages.
void ShellWindowsTest::splashReadsTheSettingsAndShowsItsTexts() {
    Workstation workstation;
    const std::string data = testing::sampleDataDirectory().toStdString() + "/";
    TLabelForm splash(workstation, data, {});
    QCOMPARE(workstation.settings.configurationPath, data + "veskor0.ini");
    QVERIFY(workstation.settings.messages.count() > 700);
    QCOMPARE(splash.size(), QSize(453, 331));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    // Label1 to Label4 show messages 1 to 4, and each of them is non-empty in the sample.
    for (int n = 1; n <= 4; ++n) {
        auto* label = testing::control<QLabel>(&splash, qPrintable(QString("Label%1").arg(n)));
        QCOMPARE(label->text(), workstation.message(n));
        QVERIFY(!label->text().isEmpty());
    }
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
}

namespace {
// A workstation over the sample data directory, as the program reads it there.
void readSampleSettings(Workstation* workstation) {
    // The empty list is the command-line options, as the splash test passes them.
    workstation->settings = readSettings(testing::sampleDataDirectory().toStdString() + "/", {});
}

// The help window is looked up by the object name HelpWindow as a direct child of the owner's
// top-level window. The result is nullptr when showHelp has not made one.
QTextBrowser* helpBrowser(QWidget* owner) {
    QWidget* help = owner->window()->findChild<QWidget*>("HelpWindow", Qt::FindDirectChildrenOnly);
    return help ? help->findChild<QTextBrowser*>() : nullptr;
}
}  // namespace

void ShellWindowsTest::helpOpensAtATopicAndF1FindsTheControlsTopic() {
    Workstation workstation;
    readSampleSettings(&workstation);
    QWidget window;
    auto* edit = makeControl<QLabel>(&window, "Inner", ControlKind::Label);
    // Topic 2000 belongs to the window. The label gets no topic of its own, so F1 in it falls back
    // to 2000.
    setHelpTopic(&window, 2000);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Topic 1000 opens the help. After a short wait for layout, its scroll position becomes the
    // reference that later topics are measured against.
    showHelp(&window, workstation, 1000);
    QTextBrowser* browser = helpBrowser(&window);
    QVERIFY(browser);
    QVERIFY(browser->window()->isVisible());
    QVERIFY(browser->toPlainText().size() > 1000);
    QTest::qWait(50);
    const int navigatorTopic = browser->verticalScrollBar()->value();

    // A topic further on scrolls the window further.
    showHelp(&window, workstation, 4104);
    QTRY_VERIFY(browser->verticalScrollBar()->value() > navigatorTopic);

    // F1 in a control without a topic of its own opens its window's topic, in the same help window.
    HelpKey key(workstation, &window);
    // Going back to topic 1000 resets the scroll position, so the F1 jump is measured from the
    // same place.
    showHelp(&window, workstation, 1000);
    QTRY_COMPARE(browser->verticalScrollBar()->value(), navigatorTopic);
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    QTRY_VERIFY(browser->verticalScrollBar()->value() > navigatorTopic);
    // The same browser is found again, so F1 reuses the open help window rather than making
    // another.
    QCOMPARE(helpBrowser(&window), browser);
}

void ShellWindowsTest::helpSaysWhenItsFileCannotBeRead() {
    Workstation workstation;
    readSampleSettings(&workstation);
    // The help file path does not exist. The browser is expected to show message 143 followed
    // directly by that path.
    workstation.settings.helpFile = "/no/such/help.hlp";
    QWidget window;
    showHelp(&window, workstation, 2000);
    QTextBrowser* browser = helpBrowser(&window);
    QVERIFY(browser);
    QCOMPARE(browser->toPlainText(), workstation.message(143) + "/no/such/help.hlp");
    QVERIFY(!workstation.message(143).isEmpty());
}

void ShellWindowsTest::showingTheSearchWindowTurnsTheConversionOn() {
    Workstation workstation;
    readSampleSettings(&workstation);
    workstation.settings.conversionSwitch = false;  // "BaseCodeDos" 0
    TWRmainform search(workstation, nullptr);
    QVERIFY(!workstation.settings.conversionSwitch);  // until the reader sees the search window
    search.show();
    QVERIFY(workstation.settings.conversionSwitch);
}

// The splash and the help window at the navigator's topic, on the sample of each language.
void ShellWindowsTest::screenshots() {
    // The lambda runs once per language. The --lang option is expected to put that language into
    // the workstation's settings.
    testing::inEachLanguage([](const std::string& language) {
        const std::string data = testing::sampleDataDirectory().toStdString() + "/";
        Workstation workstation;
        TLabelForm splash(workstation, data, {QStringLiteral("--lang"), QString::fromStdString(language)});
        QCOMPARE(workstation.settings.language, language);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QVERIFY(testing::saveScreenshot(&splash, QStringLiteral("splash"), language));

        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Topic 4104 lies further down than the top, so a scroll value above zero shows the
        // browser has reached it before the screenshot is saved.
        showHelp(&window, workstation, 4104);
        QTextBrowser* browser = helpBrowser(&window);
        QVERIFY(browser);
        QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);
        QVERIFY(testing::saveScreenshot(browser->window(), QStringLiteral("help"), language));
    });
}

QTEST_MAIN(ShellWindowsTest)
#include "shell_windows_test.moc"
