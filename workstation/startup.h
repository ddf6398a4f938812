// The start of the workstation (the body of veskoudcStart): the one place that knows
// every window, makes them and connects them.
#pragma once

#include <QStringList>

class QWidget;

namespace veskoudc {

class TMySearchForm;
class TTesForm;
class TWRmainform;

// Shows the splash, opens the databases, creates the windows in their order, destroys
// the splash, shows the navigator and returns it (see include/veskoudc.h).
QWidget* startWorkstation(const QStringList& arguments);

// Connects the search window to the navigator and to its progress window: the navigator
// asks for fragments through the search window's FragmentSearch, and what the search
// window's queries find reaches the navigator's FoundMfnList.
void connectSearchWindow(TWRmainform* search, TTesForm* navigator, TMySearchForm* progress);

}  // namespace veskoudc
