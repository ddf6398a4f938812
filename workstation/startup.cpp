#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

#include "search/search_window.h"
#include "search/progress_window.h"
#include "shell/splash_window.h"
#include "shell/help_window.h"
#include "shell/message_box.h"
#include "shell/settings.h"
#include "shell/user_directory.h"
#include "shell/workstation.h"
#include "udc/record_contents_window.h"
#include "udc/navigator_window.h"
#include "udc/selected_indexes_window.h"
#include "udc/related_indexes_window.h"

namespace veskoudc {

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

    auto* splash = new TLabelForm(*workstation, workingDirectory, arguments);
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    // The order matters: the search window's creation opens the databases and builds the
    // navigator's tree, so the navigator exists before it.
    auto* navigator = new TTesForm(*workstation);
    QObject::connect(navigator, &QObject::destroyed, [workstation] {
        delete workstation;
        QCoreApplication::quit();
    });
    new HelpKey(*workstation, navigator);
    new TSelForm(*workstation, navigator);
    new TTesSubTerm(*workstation, navigator);
    new TFormUdcMsg(*workstation, navigator);
    new TWRmainform(*workstation, navigator, navigator);
    new TMySearchForm(*workstation, navigator);

    delete splash;
    navigator->show();
    return navigator;
}

}  // namespace veskoudc
