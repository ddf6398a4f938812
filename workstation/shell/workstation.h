// The process-wide state of the workstation: the settings read at start-up with the
// message list, and the databases opened for the run. Every window gets a reference to
// the one Workstation of the run; it lives from the start until the navigator closes,
// after every window, and closes the databases as it goes.
#pragma once

#include <QString>

#include "base/databases.h"
#include "base/settings.h"
#include "shell/window_text.h"

namespace veskoudc {

class Workstation {
public:
    Workstation() = default;
    ~Workstation() {
        if (databases.opened()) closeDatabases(&databases);
    }
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    Settings settings;
    Databases databases;

    // Message n as window text (empty when the message file lacks it).
    QString message(int n) const { return fromWindowText(settings.messages.text(n)); }
};

}  // namespace veskoudc
