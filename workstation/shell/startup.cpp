#include "shell/startup.h"

#include <QApplication>
#include <QPointer>

#include "search/frag.h"
#include "search/mysearch4.h"
#include "shell/Labelf.h"
#include "shell/help_window.h"
#include "shell/message_box.h"
#include "shell/workstation.h"
#include "udc/msgUDC.h"
#include "udc/udcMain.h"
#include "udc/udcSel.h"
#include "udc/udcSub.h"

namespace veskoudc {

QWidget* startWorkstation(const QStringList& arguments) {
    installLibraryMessageHandler();
    // The workstation lives as long as the navigator: it goes when the navigator's own
    // destructor has freed the windows that use it.
    auto* workstation = new Workstation;

    auto* splash = new TLabelForm(*workstation, currentWorkingDirectory(), arguments);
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
