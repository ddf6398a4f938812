// The start of the workstation (the body of veskoudcStart).
#pragma once

#include <QStringList>

class QWidget;

namespace veskoudc {

// Shows the splash, creates the windows in their order, destroys the splash, shows the
// navigator and returns it (see include/veskoudc.h).
QWidget* startWorkstation(const QStringList& arguments);

}  // namespace veskoudc
