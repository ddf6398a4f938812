// The settings of the workstation, read once at start-up from the configuration file
// and the message file.
#pragma once

#include <string>
#include <vector>

#include "ini_file.h"
#include "base/messages.h"

namespace veskoudc {

// The languages the workstation speaks: Russian, the language of its own texts and of the
// files that a configuration names, and English, from translations and from the files
// named with ".en" before their extension.
inline constexpr const char* kRussian = "ru";
inline constexpr const char* kEnglish = "en";

struct Settings {
    std::string language = kRussian;  // kRussian or kEnglish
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

// The command-line parameters of a start: "--lang LANGUAGE" (or "--lang=LANGUAGE")
// anywhere, and the configuration file, the first other parameter (empty when there is
// none). A parameter after "--" is never an option.
struct StartArguments {
    std::string configurationFile;
    std::string language;
};
StartArguments parseStartArguments(const std::vector<std::string>& arguments);

// The language of a start, from three choices that may each be empty: the command-line
// option wins over the configuration's [Main] "Language", which wins over the system's
// locale. Each is a locale name ("en", "en_US.UTF-8", "ru-RU") of which the language
// counts, in any case. A language without a translation, or none at all, gives Russian.
std::string chooseLanguage(const std::string& systemLocale, const std::string& configured, const std::string& option);

// The file of the language for a file that the configuration names: path with
// ".LANGUAGE" before its extension (VESKOMSG.TXT, VESKOMSG.en.TXT; a name without an
// extension gets it at the end) when that file exists, found as every file is (without
// regard to case); path itself otherwise, and always in Russian.
std::string languageFile(const std::string& path, const std::string& language);

// Reads the settings as the workstation starts in workingDirectory (ending in "/") with
// the command-line parameters arguments on a system whose locale for messages is
// systemLocale: the configuration file is the working directory followed by the
// configuration parameter as it stands (parseStartArguments), or by "veskor0.ini"; the
// language (chooseLanguage); the message file and the help file, each the file of the
// language (languageFile; the catalogue follows the same rule as the databases open); and every key of the [Main] section with its
// default (a missing file or key, or a number that does not read, gives the default).
// A language whose message file is missing falls back to Russian as a whole, so that no
// window mixes two languages.
Settings readSettings(const std::string& workingDirectory, const std::vector<std::string>& arguments,
                      const std::string& systemLocale = {});

// The process's current directory ending in "/".
std::string currentWorkingDirectory();

}  // namespace veskoudc
