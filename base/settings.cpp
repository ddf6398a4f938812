/*
 * Builds the Settings of a start from the command line, the configuration file and the locale.
 * readSettings parses the arguments, loads the configuration and settles the language. Only then
 * does it resolve the message and help files through languageFile. When the message file has no
 * translation, the language drops back to Russian before the help file is chosen, so both follow
 * the same language. The other [Main] keys are read with defaults, and their paths are completed
 * by normalizePath.
 */
#include "base/settings.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "base/text_helpers.h"
#include "shared_file.h"

namespace veskoudc {

namespace {
constexpr std::string_view kMain = "Main";
constexpr std::string_view kLanguageOption = "--lang";

// The language of a locale name: its letters up to "_", "-", "." or "@", lower-cased.
std::string languageOf(const std::string& locale) {
    // For "en_US.UTF-8" the text before "_" is "en"; a name with none of these marks, such as "C",
    // is kept whole and lower-cased to "c".
    std::string language = locale.substr(0, locale.find_first_of("_-.@"));
    std::transform(language.begin(), language.end(), language.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return language;
}
}  // namespace

StartArguments parseStartArguments(const std::vector<std::string>& arguments) {
    StartArguments start;
    bool optionsEnded = false;
    bool configurationSeen = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Once "--" is seen, every later argument, including another "--", can only become the
        // configuration file.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == kLanguageOption) {
            // A trailing "--lang" with no value is consumed and leaves the language as it was.
            if (i + 1 < arguments.size()) start.language = arguments[++i];
        } else if (!optionsEnded && argument.starts_with(std::string(kLanguageOption) + "=")) {
            start.language = argument.substr(kLanguageOption.size() + 1);
        } else if (!configurationSeen) {
            start.configurationFile = argument;
            configurationSeen = true;
        }
    }
    return start;
}

std::string chooseLanguage(const std::string& systemLocale, const std::string& configured, const std::string& option) {
    // The first non-empty choice wins even when its language has no translation: configured "de"
    // over locale "en_US" gives Russian.
    const std::string& chosen = !option.empty() ? option : !configured.empty() ? configured : systemLocale;
    const std::string language = languageOf(chosen);
    return language == kEnglish ? kEnglish : kRussian;
}

std::string languageFile(const std::string& path, const std::string& language) {
    if (language == kRussian) return path;
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot after the last "/" counts only if it is not the first character there, so
    // "dir.d/plain" and "a/.x" have no extension, and "a.txt" gives "a.en.txt".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string candidate = hasExtension ? path.substr(0, dot) + "." + language + path.substr(dot)
                                               : path + "." + language;
    const std::string found = vesko::findFileIgnoringCase(candidate);
    // An empty result from the case-insensitive search means no such file, and the given path is
    // kept.
    return found.empty() ? path : found;
}

std::string currentWorkingDirectory() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        // The buffer doubles from 4096 bytes. After a failure at 2 MiB, the first size above 1 <<
        // 20, the relative "./" is returned.
        if (buffer.size() > (1u << 20)) return "./";
        buffer.resize(buffer.size() * 2);
    }
    std::string directory(buffer.data());
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory;
}

Settings readSettings(const std::string& workingDirectory, const std::vector<std::string>& arguments,
                      const std::string& systemLocale) {
    Settings settings;
    settings.workingDirectory = workingDirectory;
    const StartArguments start = parseStartArguments(arguments);
    settings.configurationPath =
        workingDirectory + (start.configurationFile.empty() ? std::string("veskor0.ini") : start.configurationFile);
    // A file that cannot be opened leaves the default empty configuration, so every key below
    // takes its default.
    if (auto configuration = vesko::IniFile::open(settings.configurationPath)) {
        settings.configuration = std::move(*configuration);
    }
    const vesko::IniFile& ini = settings.configuration;

    const std::string russianMessageFile = workingDirectory + ini.readString(kMain, "VeskoMsg", "VESKOMSG.TXT");
    settings.language = chooseLanguage(systemLocale, ini.readString(kMain, "Language", ""), start.language);
    std::string messageFile = languageFile(russianMessageFile, settings.language);
    // When no translated message file is found, languageFile returns the Russian path. Forcing
    // Russian here keeps the help file below in the same language as the messages.
    if (messageFile == russianMessageFile) settings.language = kRussian;
    if (!settings.messages.load(messageFile)) {
        // The windows then show their texts as @N, which tells what is missing; say it here too.
        std::fprintf(stderr, "veskoudc: the message file %s cannot be read\n", messageFile.c_str());
    }
    settings.fontName = ini.readString(kMain, "FontName", "Arial");
    settings.dataDirectory = normalizePath(ini.readString(kMain, "Datapath", workingDirectory), workingDirectory);
    settings.upperCaseTablePath = ini.readString(kMain, "UCTabpath", "");
    // Empty table paths stay empty instead of being normalized, since normalizePath turns an empty
    // text into the working directory and openDatabases takes an empty path as no table.
    if (!settings.upperCaseTablePath.empty()) {
        settings.upperCaseTablePath = normalizePath(settings.upperCaseTablePath, workingDirectory);
    }
    settings.alphabetTablePath = ini.readString(kMain, "ACTabpath", "");
    if (!settings.alphabetTablePath.empty()) {
        settings.alphabetTablePath = normalizePath(settings.alphabetTablePath, workingDirectory);
    }
    settings.conversionSwitch = ini.readBool(kMain, "BaseCodeDos", true);
    settings.scalable = ini.readBool(kMain, "Scalable", false);
    settings.maxCont = ini.readInteger(kMain, "MaxCont", 5);
    settings.helpFile = languageFile(workingDirectory + ini.readString(kMain, "HLPFILE", "wrvesko.hlp"), settings.language);
    return settings;
}

}  // namespace veskoudc
