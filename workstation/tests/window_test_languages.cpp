/*
 * Runs window test scenes in each screenshot language and opens the build's sample data the way
 * the program does in a language. sampleMessages loads that language's message file, and
 * openSample places it in the workstation's settings together with the sample directory before
 * opening the databases.
 */
#include "base/databases.h"
#include "base/settings.h"
#include "shell/translations.h"
#include "shell/workstation.h"
#include "tests/window_test_support.h"

namespace veskoudc::testing {

void inEachLanguage(const std::function<void(const std::string& language)>& scene) {
    for (const std::string& language : screenshotLanguages()) {
        // Stops after the first failing language; translations are removed even then.
        QVERIFY(installTranslations(language));
        scene(language);
        if (QTest::currentTestFailed()) break;
    }
    removeTranslations();
}

MessageList sampleMessages(const std::string& language) {
    MessageList messages;
    const std::string file = languageFile(sampleDataDirectory().toStdString() + "/VESKOMSG.TXT", language);
    // qFail only marks the failure, so an empty list is returned and the caller continues.
    if (!messages.load(file)) QTest::qFail(("the sample has no message file " + file).c_str(), __FILE__, __LINE__);
    return messages;
}

bool openSample(Workstation& workstation, const std::string& language) {
    Settings& settings = workstation.settings;
    // Both directories end in a slash, as the program's settings do.
    settings.workingDirectory = settings.dataDirectory = sampleDataDirectory().toStdString() + "/";
    settings.language = language;
    settings.messages = sampleMessages(language);
    return openDatabases(settings, &workstation.databases).status == OpeningStatus::Opened;
}

}  // namespace veskoudc::testing
