#include "base/settings.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "base/text_helpers.h"

namespace veskoudc {

namespace {
constexpr std::string_view kMain = "Main";
}

std::string currentWorkingDirectory() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (buffer.size() > (1u << 20)) return "./";
        buffer.resize(buffer.size() * 2);
    }
    std::string directory(buffer.data());
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory;
}

Settings readSettings(const std::string& workingDirectory, const std::vector<std::string>& arguments) {
    Settings settings;
    settings.workingDirectory = workingDirectory;
    settings.configurationPath = workingDirectory + (arguments.empty() ? std::string("veskor0.ini") : arguments[0]);
    if (auto configuration = vesko::IniFile::open(settings.configurationPath)) {
        settings.configuration = std::move(*configuration);
    }
    const vesko::IniFile& ini = settings.configuration;

    std::string messageFile = workingDirectory + ini.readString(kMain, "VeskoMsg", "VESKOMSG.TXT");
    if (!settings.messages.load(messageFile)) {
        // The windows then show their texts as @N, which tells what is missing; say it here too.
        std::fprintf(stderr, "veskoudc: the message file %s cannot be read\n", messageFile.c_str());
    }
    settings.fontName = ini.readString(kMain, "FontName", "Arial");
    settings.dataDirectory = normalizePath(ini.readString(kMain, "Datapath", workingDirectory), workingDirectory);
    settings.upperCaseTablePath = ini.readString(kMain, "UCTabpath", "");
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
    settings.helpFile = workingDirectory + ini.readString(kMain, "HLPFILE", "wrvesko.hlp");
    return settings;
}

}  // namespace veskoudc
