#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTreeWidget>

#include "search/search_window.h"
#include "search/progress_window.h"
#include "shell/splash_window.h"
#include "shell/translations.h"
#include "base/databases.h"
#include "shell/help_window.h"
#include "shell/message_box.h"
#include "base/settings.h"
#include "shell/user_directory.h"
#include "shell/workstation.h"
#include "udc/record_contents_window.h"
#include "udc/navigator_window.h"
#include "udc/number_window.h"
#include "udc/selected_indexes_window.h"
#include "udc/related_indexes_window.h"

namespace veskoudc {

namespace {
// Why the databases could not be opened, for the reader; empty when they were opened.
QString openingProblem(const Workstation& workstation, const OpeningResult& result) {
    switch (result.status) {
        case OpeningStatus::Opened:
            return {};
        case OpeningStatus::CatalogueMissing:
            return workstation.message(139) + QString::fromStdString(result.path);
        case OpeningStatus::CatalogueEmpty:
            return workstation.message(141);
        case OpeningStatus::PathTooLong:
            return workstation.message(142) + QString::fromStdString(result.path);
    }
    return {};
}
}  // namespace

QWidget* startWorkstation(const QStringList& arguments) {
    installLibraryMessageHandler();
    // The workstation lives as long as the navigator: it goes when the navigator's own
    // destructor has freed the windows that use it.
    auto* workstation = new Workstation;

    // Without a configuration here, an installed workstation starts in the user's data
    // directory, set up from the installed sample on the first start; it becomes the
    // process's current directory as well.
    std::vector<std::string> parameters;
    for (const QString& argument : arguments) parameters.push_back(argument.toStdString());
    const std::string current = currentWorkingDirectory();
    const std::string workingDirectory =
        chooseWorkingDirectory(current, parameters, installedSampleDirectory(), userDataDirectory());
    if (workingDirectory != current) QDir::setCurrent(QFile::decodeName(QByteArray::fromStdString(workingDirectory)));

    // The splash reads the settings, and with them the language: every window made from
    // here on speaks it.
    auto* splash = new TLabelForm(*workstation, workingDirectory, arguments);
    installTranslations(workstation->settings.language);
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    // The databases open before any window is made. When the catalogue cannot be used
    // the reader is told why, and the navigator says it too: it stays empty for the run.
    const QString problem = openingProblem(*workstation, openDatabases(workstation->settings, &workstation->databases));
    if (!problem.isEmpty()) showStartupError(nullptr, *workstation, problem);

    auto* navigator = new TTesForm(*workstation);
    QObject::connect(navigator, &QObject::destroyed, [workstation] {
        delete workstation;
        QCoreApplication::quit();
    });
    new HelpKey(*workstation, navigator);
    auto* selected = new TSelForm(*workstation, navigator);
    auto* related = new TTesSubTerm(*workstation, navigator);
    auto* contents = new TFormUdcMsg(*workstation, navigator);
    navigator->setCompanionWindows(selected, related, contents);
    navigator->setNumberWindow(new TNumberForm(*workstation, navigator));
    auto* search = new TWRmainform(*workstation, navigator);
    auto* progress = new TMySearchForm(*workstation, navigator);
    connectSearchWindow(search, navigator, progress);
    if (problem.isEmpty()) {
        navigator->BuildTree();
        // The database library opens damaged or missing files quietly; an empty tree is
        // where the reader sees it, so the navigator says which database gave nothing.
        if (navigator->UdcTreeView->topLevelItemCount() == 0) {
            const CatalogueEntry& first = workstation->databases.catalogue.front();
            navigator->showNothingOpened(workstation->message(145) +
                                         QString::fromStdString(first.masterDirectory + first.name));
        }
    } else {
        navigator->showNothingOpened(problem);
    }

    delete splash;
    navigator->show();
    return navigator;
}

void connectSearchWindow(TWRmainform* search, TTesForm* navigator, TMySearchForm* progress) {
    search->setProgressWindow(progress);
    navigator->setFragmentSearch(search);
    QObject::connect(search, &TWRmainform::queryStarted, navigator, &TTesForm::queryStarted);
    QObject::connect(search, &TWRmainform::mfnsFound, navigator, &TTesForm::setFoundMfns);
}

}  // namespace veskoudc
