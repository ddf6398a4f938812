// Where the workstation starts when the current directory is not set up for it.
//
// The workstation works in a working directory that holds its configuration file with the
// message file, help file, catalogue and parameter files beside it. When the current
// directory has no configuration file, an installed workstation starts in the user's own
// data directory instead (QStandardPaths::AppDataLocation, ~/.local/share/veskoudc for the
// program): its first start fills that directory from the installed sample, and later
// starts find it as the user left it.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace veskoudc {

// The name of the configuration file when no parameter names one; its presence in the
// user's data directory marks the directory as set up.
inline constexpr const char* kDefaultConfigurationFile = "veskor0.ini";

// The installed sample of the workstation's files: share/vesko/workstation of the prefix
// that the program was installed into, found relative to the program's own directory so
// that an install into any prefix works. Empty when there is none there (a program run
// from a build tree).
QString installedSampleDirectory();

// The user's data directory for the application (QStandardPaths::AppDataLocation); empty
// when the system has none.
QString userDataDirectory();

// The working directory of a start from currentDirectory (ending in "/") with the
// command-line parameters arguments, ending in "/":
// - currentDirectory when it holds the configuration file (the configuration parameter of
//   parseStartArguments, or veskor0.ini), found as the settings find it;
// - otherwise userDirectory, after setUpUserDirectory when it holds no veskor0.ini yet;
// - currentDirectory all the same when sampleDirectory or userDirectory is empty, or the
//   set-up fails (said on standard error): the start then goes on as in any directory
//   without a configuration.
std::string chooseWorkingDirectory(const std::string& currentDirectory, const std::vector<std::string>& arguments,
                                   const QString& sampleDirectory, const QString& userDirectory);

// Creates userDirectory when needed and copies into it each file of sampleDirectory that
// it does not hold yet, never replacing one; the copies can be written by their owner.
// Parameter files (*.PAR) are copied with their relative directories made absolute
// (rewriteParameterDirectories), so that they name the sample databases from anywhere.
// The configuration file is copied last: a set-up cut short is done again on the next
// start. False, with *error saying which file, when a directory or file cannot be made.
bool setUpUserDirectory(const QString& sampleDirectory, const QString& userDirectory, QString* error);

// The text of a parameter file with each line "N=directory" (N a decimal number from 1
// to 10, blanks around it allowed) whose directory is relative to the working directory
// rewritten to name the same directory from anywhere: the directory as the workstation
// completes it in baseDirectory (see normalizePath), cleaned of "." and "..", ending in
// "/". Absolute directories, other lines and the line ends stay as they are.
std::string rewriteParameterDirectories(const std::string& text, const std::string& baseDirectory);

}  // namespace veskoudc
