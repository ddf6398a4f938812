// libveskoudc.so's one export.
#include "startup.h"
#include "veskoudc.h"

// Passes arguments to startWorkstation and returns its widget unchanged.
QWidget* veskoudcStart(const QStringList& arguments) { return veskoudc::startWorkstation(arguments); }
