// The start of an installed workstation outside a working directory of its own: the user's
// data directory (under XDG_DATA_HOME, pointed at a temporary directory here) set up from
// an installed tree laid out as `cmake --install` lays it: share/vesko/workstation with the
// installed parameter files, and share/vesko/data with the sample databases.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "isis32.h"
#include "base/databases.h"
#include "base/settings.h"
#include "shell/user_directory.h"

using veskoudc::chooseWorkingDirectory;

namespace {

// Reads the whole file; an unopenable file yields the text "<missing>" instead of an empty array,
// so a missing copy never matches a real file that happens to be empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QVERIFY2 returns only from this helper, so on a failed open the calling test keeps running but
// is already marked failed.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// Converts a path to the file system's byte encoding, the form chooseWorkingDirectory takes; text
// below turns its results back for comparing with QStrings.
std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString text(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

}  // namespace

class UserDirectoryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void firstStartSetsUpTheUserDirectoryOnTheInstalledDatabases();
    void laterStartsLeaveTheUsersFilesAsTheyAre();
    void aSetUpCutShortIsCompletedWithoutReplacingFiles();
    void aConfigurationInTheCurrentDirectoryWins();
    void withoutASampleOrAWritableUserDirectoryTheStartStaysWhereItIs();
    void relativeParameterDirectoriesBecomeAbsolute_data();
    void relativeParameterDirectoriesBecomeAbsolute();

private:
    // The installed tree: sample is the workstation's files, databases the sample databases, user
    // the directory the program should choose under XDG_DATA_HOME; elsewhere ends in a slash like
    // the directories chooseWorkingDirectory returns.
    QString sample() const { return prefix_ + "/share/vesko/workstation"; }
    QString databases() const { return prefix_ + "/share/vesko/data"; }
    QString user() const { return dataHome_.path() + "/veskoudc"; }
    std::string elsewhere() const { return local(elsewhere_->path()) + "/"; }

    // installed_ and dataHome_ last for the whole test case; elsewhere_ is replaced by init before
    // each test, so every test starts from an empty current directory.
    QTemporaryDir installed_;
    QString prefix_;
    QTemporaryDir dataHome_;
    std::unique_ptr<QTemporaryDir> elsewhere_;
};

void UserDirectoryTest::initTestCase() {
    QVERIFY(installed_.isValid() && dataHome_.isValid());
    // XDG_DATA_HOME and the application name must be set before userDataDirectory is asked; the
    // comparison checks that user() matches the program's own choice.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome_.path()));
    QCoreApplication::setApplicationName("veskoudc");
    QCOMPARE(veskoudc::userDataDirectory(), user());

    // The installed tree: the workstation's files as the build writes them for installing,
    // and the sample databases (the build's own, through a link).
    prefix_ = installed_.path() + "/usr";
    QVERIFY(QDir().mkpath(sample()));
    for (const char* name : {"veskor0.ini", "VESKOMSG.TXT", "wrvesko.hlp", "dbnam3.mnu"})
        QVERIFY(QFile::copy(QString(VESKO_DATA_DIR "/") + name, sample() + "/" + name));
    for (const char* name : {"UDC.PAR", "MORPH.PAR"})
        QVERIFY(QFile::copy(QString(VESKO_INSTALLED_WORKSTATION_DIR "/") + name, sample() + "/" + name));
    // A link rather than a copy: databases() reaches the build's databases at the installed place.
    QVERIFY(QFile::link(VESKO_DATA_DIR, databases()));
}

void UserDirectoryTest::init() {
    // Removing the user directory makes the first chooseWorkingDirectory call of each test a first
    // start.
    QDir(user()).removeRecursively();
    elsewhere_ = std::make_unique<QTemporaryDir>();
}

void UserDirectoryTest::firstStartSetsUpTheUserDirectoryOnTheInstalledDatabases() {
    // No configuration is named and none lies in the current directory, so the user directory is
    // chosen and set up.
    const std::string working = chooseWorkingDirectory(elsewhere(), {}, sample(), user());
    QCOMPARE(text(working), user() + "/");

    for (const char* name : {"veskor0.ini", "VESKOMSG.TXT", "wrvesko.hlp", "dbnam3.mnu"})
        QVERIFY2(contents(user() + "/" + name) == contents(sample() + "/" + name), name);
    // The parameter files name the installed databases wherever the workstation runs.
    for (const char* name : {"UDC.PAR", "MORPH.PAR"}) {
        const QList<QByteArray> original = contents(sample() + "/" + name).split('\n');
        const QList<QByteArray> copied = contents(user() + "/" + name).split('\n');
        QCOMPARE(copied.size(), original.size());
        for (qsizetype i = 0; i < copied.size(); ++i) {
            // Only lines holding "=../data/" change: the key and "=" stay, and the value becomes
            // the absolute installed databases path with a trailing slash, e.g. "2=../data/" turns
            // into "2=<prefix>/share/vesko/data/"; every other line must match byte for byte, and
            // the line count must not change.
            if (original[i].contains("=../data/"))
                QCOMPARE(copied[i], original[i].left(original[i].indexOf('=') + 1) + QFile::encodeName(databases()) + "/");
            else
                QCOMPARE(copied[i], original[i]);
        }
    }

    // The workstation reads its settings there and opens both databases.
    const veskoudc::Settings settings = veskoudc::readSettings(working, {});
    // The settings must come from the copied files: the messages are loaded and the data directory
    // is the user directory.
    QVERIFY(settings.messages.count() > 0);
    QCOMPARE(text(settings.dataDirectory), user() + "/");
    veskoudc::Databases opened;
    QVERIFY(veskoudc::openDatabases(settings, &opened).status == veskoudc::OpeningStatus::Opened);
    QCOMPARE(text(opened.currentName), QString("UDC"));
    // The catalogue points its master directory at the installed databases, not at the user
    // directory.
    QCOMPARE(text(opened.catalogue[0].masterDirectory), databases() + "/");
    // The test expects 0 from reading record 1 in each of the two spaces, which shows that both
    // databases are open.
    QCOMPARE(IsisRecRead(opened.space1, 0, 1), 0);
    QCOMPARE(IsisRecRead(opened.space2, 0, 1), 0);
    veskoudc::closeDatabases(&opened);
}

void UserDirectoryTest::laterStartsLeaveTheUsersFilesAsTheyAre() {
    // The first call sets up the directory; the edit and the removal then test whether a second
    // start overwrites or restores files.
    chooseWorkingDirectory(elsewhere(), {}, sample(), user());
    QByteArray changed = contents(user() + "/veskor0.ini");
    QVERIFY(changed.contains("MaxCont=5"));
    changed.replace("MaxCont=5", "MaxCont=9");
    write(user() + "/veskor0.ini", changed);
    QVERIFY(QFile::remove(user() + "/wrvesko.hlp"));

    const std::string working = chooseWorkingDirectory(elsewhere(), {}, sample(), user());
    QCOMPARE(text(working), user() + "/");
    QCOMPARE(contents(user() + "/veskor0.ini"), changed);
    QVERIFY(!QFile::exists(user() + "/wrvesko.hlp"));
    // maxCont 9 shows the settings are read from the user's edited file.
    QCOMPARE(veskoudc::readSettings(working, {}).maxCont, 9);
}

void UserDirectoryTest::aSetUpCutShortIsCompletedWithoutReplacingFiles() {
    // A first start that stopped after the message file: no configuration yet.
    QVERIFY(QDir().mkpath(user()));
    // Only the message file exists; the call must keep it and copy the missing files.
    write(user() + "/VESKOMSG.TXT", "the user's own messages\n");

    chooseWorkingDirectory(elsewhere(), {}, sample(), user());
    QCOMPARE(contents(user() + "/VESKOMSG.TXT"), QByteArray("the user's own messages\n"));
    QCOMPARE(contents(user() + "/veskor0.ini"), contents(sample() + "/veskor0.ini"));
    QCOMPARE(contents(user() + "/dbnam3.mnu"), contents(sample() + "/dbnam3.mnu"));
}

void UserDirectoryTest::aConfigurationInTheCurrentDirectoryWins() {
    // A configuration under the upper-case name in the current directory keeps the start there, as
    // does a named configuration that exists; in neither case is the user directory created.
    write(elsewhere_->filePath("VESKOR0.INI"), "[Main]\n");
    QCOMPARE(text(chooseWorkingDirectory(elsewhere(), {}, sample(), user())), text(elsewhere()));
    write(elsewhere_->filePath("other.ini"), "[Main]\n");
    QCOMPARE(text(chooseWorkingDirectory(elsewhere(), {"other.ini"}, sample(), user())), text(elsewhere()));
    QVERIFY(!QFile::exists(user()));

    // A configuration named on the command line that is not here: the user's directory.
    QCOMPARE(text(chooseWorkingDirectory(elsewhere(), {"missing.ini"}, sample(), user())), user() + "/");
    QVERIFY(QFile::exists(user() + "/veskor0.ini"));
}

void UserDirectoryTest::withoutASampleOrAWritableUserDirectoryTheStartStaysWhereItIs() {
    // An empty sample path or an empty user path leaves the start in the current directory and
    // creates nothing.
    QCOMPARE(text(chooseWorkingDirectory(elsewhere(), {}, QString(), user())), text(elsewhere()));
    QCOMPARE(text(chooseWorkingDirectory(elsewhere(), {}, sample(), QString())), text(elsewhere()));
    QVERIFY(!QFile::exists(user()));

    // A user directory that cannot be made: a file stands where its parent should be.
    write(elsewhere_->filePath("file"), "");
    QCOMPARE(text(chooseWorkingDirectory(elsewhere(), {}, sample(), elsewhere_->filePath("file/veskoudc"))),
             text(elsewhere()));
}

void UserDirectoryTest::relativeParameterDirectoriesBecomeAbsolute_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("rewritten");
    // Rows of rewriteParameterDirectories against this workstation directory: numbers 1 to 10 with
    // relative values are resolved against it, with backslashes turned to slashes and a trailing
    // slash added; "." or an empty value gives the directory itself; absolute and drive values,
    // other keys, lines not of the form N=value, and CR LF endings stay unchanged.
    const QByteArray base = "/opt/vesko/share/vesko/workstation/";
    QTest::newRow("relative") << QByteArray("2=../data/\n") << QByteArray("2=/opt/vesko/share/vesko/data/\n");
    QTest::newRow("backslashes") << QByteArray("3=..\\data\\\n") << QByteArray("3=/opt/vesko/share/vesko/data/\n");
    QTest::newRow("working directory") << QByteArray("1=.\\\n") << QByteArray("1=" + base + "\n");
    QTest::newRow("short means working directory") << QByteArray("10=\n") << QByteArray("10=" + base + "\n");
    QTest::newRow("below it") << QByteArray("4=./sub/\n") << QByteArray("4=" + base + "sub/\n");
    QTest::newRow("blanks and zeros around the number")
        << QByteArray(" 05 =../data\n") << QByteArray(" 05 =/opt/vesko/share/vesko/data/\n");
    QTest::newRow("absolute stays") << QByteArray("2=/srv/db/\n") << QByteArray("2=/srv/db/\n");
    QTest::newRow("drive stays") << QByteArray("2=C:\\DATA\\\n") << QByteArray("2=C:\\DATA\\\n");
    QTest::newRow("not a directory number") << QByteArray("11=../x/\n0=../x/\nA=../x/\n")
                                            << QByteArray("11=../x/\n0=../x/\nA=../x/\n");
    QTest::newRow("comment line") << QByteArray("The directories: N=dir\n2=../data/")
                                  << QByteArray("The directories: N=dir\n2=/opt/vesko/share/vesko/data/");
    QTest::newRow("CR LF kept") << QByteArray("2=../data/\r\n3=/x/\r\n")
                                << QByteArray("2=/opt/vesko/share/vesko/data/\r\n3=/x/\r\n");
}

// Feeds each row's text through the rewrite with the same base as the rows assume.
void UserDirectoryTest::relativeParameterDirectoriesBecomeAbsolute() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, rewritten);
    QCOMPARE(QByteArray::fromStdString(veskoudc::rewriteParameterDirectories(
                 text.toStdString(), "/opt/vesko/share/vesko/workstation/")),
             rewritten);
}

// Runs without a GUI; the moc include is needed because the Q_OBJECT class is declared in this
// file.
QTEST_GUILESS_MAIN(UserDirectoryTest)
#include "user_directory_test.moc"
