// The guard around the reader's commands: a command that fails shows a message box and
// the program goes on; a command that works gets its signal's arguments.
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <new>
#include <stdexcept>

#include "shell/command_guard.h"
#include "shell/workstation.h"
#include "tests/window_test_support.h"

using namespace veskoudc;

class CommandGuardTest : public QObject {
    Q_OBJECT
private slots:
    void aFailingCommandShowsABoxAndTheProgramGoesOn_data();
    void aFailingCommandShowsABoxAndTheProgramGoesOn();
    void aCommandGetsItsSignalsArguments();
};

// Each row names how the command fails (0 throws std::runtime_error, 1 std::bad_alloc, 2 a plain
// int) and the expected message box as its title and text joined by '|', as the modal handler
// below builds it.
void CommandGuardTest::aFailingCommandShowsABoxAndTheProgramGoesOn_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("told");
    QTest::newRow("an exception with its text") << 0 << QStringLiteral("m138|Команда не выполнена: ветка повреждена");
    QTest::newRow("memory refused") << 1 << QStringLiteral("m138|Команда не выполнена: не хватило памяти");
    QTest::newRow("something not an exception") << 2 << QStringLiteral("m138|Команда не выполнена: неизвестная ошибка");
}

void CommandGuardTest::aFailingCommandShowsABoxAndTheProgramGoesOn() {
    QFETCH(int, failure);
    QFETCH(QString, told);
    Workstation workstation;
    // The expected strings in the data rows rely on the workstation's messages coming from
    // testing::numberedMessages.
    workstation.settings.messages = testing::numberedMessages();
    QWidget window;
    auto* failing = new QPushButton(&window);
    auto* working = new QPushButton(&window);
    int ranAfter = 0;
    // The lambda throws on every click; guarded wraps it so the exception is shown in a message
    // box instead of leaving the slot.
    QObject::connect(failing, &QPushButton::clicked, &window, guarded(&window, workstation, [failure] {
                         if (failure == 0) throw std::runtime_error("ветка повреждена");
                         if (failure == 1) throw std::bad_alloc();
                         throw 42;
                     }));
    QObject::connect(working, &QPushButton::clicked, &window,
                     guarded(&window, workstation, [&ranAfter] { ++ranAfter; }));
    window.show();

    QString shown;
    // The handler is registered before the click so that the modal box raised during the click is
    // read and then accepted.
    testing::answerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box) shown = box->windowTitle() + QLatin1Char('|') + box->text();
        static_cast<QDialog*>(modal)->accept();
    });
    failing->click();
    QCOMPARE(shown, told);

    // The window and its other commands are still there.
    QVERIFY(window.isVisible());
    // The second command runs after the failure, so ranAfter goes from 0 to 1.
    working->click();
    QCOMPARE(ranAfter, 1);
}

void CommandGuardTest::aCommandGetsItsSignalsArguments() {
    Workstation workstation;
    QListWidget list;
    auto* entry = new QListWidgetItem(QStringLiteral("004 Информатика"), &list);
    QListWidgetItem* changed = nullptr;
    bool clicked = false;
    // Two guarded commands hang on the same signal: this one takes the signal's item argument, the
    // next takes none.
    QObject::connect(&list, &QListWidget::itemChanged, &list,
                     guarded(&list, workstation, [&changed](QListWidgetItem* item) { changed = item; }));
    QObject::connect(&list, &QListWidget::itemChanged, &list, guarded(&list, workstation, [&clicked] { clicked = true; }));
    // Changing the item's text emits itemChanged, which runs both commands.
    entry->setText(QStringLiteral("004.4 Программное обеспечение"));
    QCOMPARE(changed, entry);
    QVERIFY(clicked);
}

QTEST_MAIN(CommandGuardTest)
#include "command_guard_test.moc"
