// The settings of the workstation, read once at start-up from the configuration file
// and the message file.
#pragma once

#include <string>
#include <vector>

#include "ini_file.h"
#include "base/messages.h"

namespace veskoudc {

struct Settings {
    std::string workingDirectory;  // the current directory at start-up, ending in "/"
    std::string drive;             // always empty: Linux paths have no drive
    std::string configurationPath;
    vesko::IniFile configuration;  // empty when the file cannot be read
    MessageList messages;
    std::string fontName = "Arial";
    std::string dataDirectory;
    std::string upperCaseTablePath;
    std::string alphabetTablePath;
    // Database texts are code page 866 and are converted for the windows. Set from the
    // configuration, and set on for good once the search window is shown.
    bool conversionSwitch = true;
    bool scalable = false;
    int maxCont = 5;
    std::string helpFile;
};

// Reads the settings as the workstation starts in workingDirectory (ending in "/") with
// the command-line parameters arguments: the configuration file is the working
// directory followed by the first parameter as it stands, or by "veskor0.ini"; the
// message file, the help file and every key of the [Main] section with its default
// (a missing file or key, or a number that does not read, gives the default).
Settings readSettings(const std::string& workingDirectory, const std::vector<std::string>& arguments);

// The process's current directory ending in "/".
std::string currentWorkingDirectory();

}  // namespace veskoudc
