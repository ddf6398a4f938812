/*
 * Picks the working directory of a start and, for an installed program, fills the user's data
 * directory from the installed sample. chooseWorkingDirectory keeps the current directory when it
 * holds the configuration file. Otherwise it calls setUpUserDirectory, whose copyFile passes
 * parameter files through rewriteParameterDirectories, so that their relative directories still
 * name the sample's.
 */
#include "shell/user_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <string_view>

#include "shared_file.h"
#include "base/databases.h"
#include "base/settings.h"
#include "base/text_helpers.h"

// The installed sample relative to the installed program (set by the build from the
// install directories).
#ifndef VESKO_SAMPLE_FROM_PROGRAM
#define VESKO_SAMPLE_FROM_PROGRAM "../share/vesko/workstation"
#endif

namespace veskoudc {

namespace {

bool exists(const std::string& path) { return !vesko::findFileIgnoringCase(path).empty(); }

// "a/" stays as it is, "a" becomes "a/", and an empty string becomes "/".
std::string withSlash(std::string directory) {
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory;
}

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A directory that normalizePath leaves as it stands, whatever the working directory.
bool isAbsolute(std::string_view directory) {
    // A value counts as absolute when it starts with a slash or backslash, or has a colon second,
    // as in "C:\DB". A value under three characters never counts.
    return directory.size() >= 3 && (directory[0] == '/' || directory[0] == '\\' || directory[1] == ':');
}

bool copyFile(const QString& from, const QString& to, bool parameterFile, QString* error) {
    if (parameterFile) {
        QFile source(from);
        if (!source.open(QIODevice::ReadOnly)) {
            *error = from;
            return false;
        }
        const std::string text = source.readAll().toStdString();
        const std::string base = withSlash(localPath(QFileInfo(from).absolutePath()));
        const std::string rewritten = rewriteParameterDirectories(text, base);
        QFile target(to);
        // NewOnly makes the open fail when the target exists, and a short write fails too. In
        // either case *error names the target.
        if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            target.write(rewritten.data(), static_cast<qint64>(rewritten.size())) != static_cast<qint64>(rewritten.size())) {
            *error = to;
            return false;
        }
        return true;
    }
    if (!QFile::copy(from, to)) {
        *error = to;
        return false;
    }
    // The owner gets read and write permission, so that a copy of a read-only sample file can
    // still be changed.
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

}  // namespace

QString installedSampleDirectory() {
    const QString directory =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(VESKO_SAMPLE_FROM_PROGRAM));
    // cleanPath folds the "../", so a program in /usr/bin with the default gives
    // /usr/share/vesko/workstation. That directory counts only if it holds the configuration file.
    if (!QFileInfo(directory + QLatin1Char('/') + QLatin1String(kDefaultConfigurationFile)).isFile()) return {};
    return directory;
}

QString userDataDirectory() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

std::string rewriteParameterDirectories(const std::string& text, const std::string& baseDirectory) {
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string_view line(text.data() + start, end - start);
        start = end;
        std::string_view lineEnd;
        // Moves a trailing "\n" or "\r\n" into lineEnd, which grows backwards over the same bytes,
        // so the line end is written back unchanged. A last line without one gets an empty end.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            lineEnd = std::string_view(line.data() + line.size() - 1, lineEnd.size() + 1);
            line.remove_suffix(1);
        }
        const size_t equals = line.find('=');
        // A line is copied unchanged when it has no "=", when its left side is not a parameter
        // number, or when its value is already absolute.
        if (equals == std::string_view::npos || !parameterLineNumber(line.substr(0, equals)) ||
            isAbsolute(line.substr(equals + 1))) {
            result.append(line).append(lineEnd);
            continue;
        }
        const std::string completed = normalizePath(line.substr(equals + 1), baseDirectory);
        // cleanPath drops "." and ".." segments and the trailing slash, and withSlash puts the
        // slash back. For example, "/s/db/../x" becomes "/s/x/".
        const std::string clean = localPath(QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(completed))));
        result.append(line.substr(0, equals + 1)).append(withSlash(clean)).append(lineEnd);
    }
    return result;
}

bool setUpUserDirectory(const QString& sampleDirectory, const QString& userDirectory, QString* error) {
    QDir user(userDirectory);
    // mkpath also creates missing parents, and it succeeds when the directory already exists.
    if (!user.mkpath(QStringLiteral("."))) {
        *error = userDirectory;
        return false;
    }
    const QDir sample(sampleDirectory);
    QStringList names = sample.entryList(QDir::Files | QDir::Readable, QDir::Name);
    // The configuration file marks the directory as set up: it comes last.
    const QString configuration = QLatin1String(kDefaultConfigurationFile);
    names.removeAll(configuration);
    names.append(configuration);
    for (const QString& name : names) {
        const QString target = user.filePath(name);
        // Existing files are left alone, so a repeated set-up fills in only the files that are
        // missing.
        if (exists(localPath(target))) continue;
        if (!copyFile(sample.filePath(name), target, name.endsWith(QLatin1String(".PAR"), Qt::CaseInsensitive), error))
            return false;
    }
    return true;
}

std::string chooseWorkingDirectory(const std::string& currentDirectory, const std::vector<std::string>& arguments,
                                   const QString& sampleDirectory, const QString& userDirectory) {
    const std::string given = parseStartArguments(arguments).configurationFile;
    const std::string configuration = given.empty() ? std::string(kDefaultConfigurationFile) : given;
    // The current directory is checked with the named configuration file, but the user directory
    // is checked only with the default name.
    if (exists(currentDirectory + configuration)) return currentDirectory;
    if (sampleDirectory.isEmpty() || userDirectory.isEmpty()) return currentDirectory;

    const std::string user = withSlash(localPath(QDir::cleanPath(QDir(userDirectory).absolutePath())));
    // The sample is copied only when the configuration file is absent; an already set-up directory
    // is used as it stands.
    if (!exists(user + kDefaultConfigurationFile)) {
        QString error;
        if (!setUpUserDirectory(sampleDirectory, userDirectory, &error)) {
            std::fprintf(stderr, "veskoudc: %s cannot be written to set up the user's data directory; starting in %s\n",
                         localPath(error).c_str(), currentDirectory.c_str());
            return currentDirectory;
        }
    }
    return user;
}

}  // namespace veskoudc
