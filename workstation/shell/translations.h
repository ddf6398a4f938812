// The language of the windows. The workstation's own texts are written in Russian; a
// translation of them (veskoudc_LANGUAGE.qm, built from translations/veskoudc_LANGUAGE.ts
// into the program's resources) and Qt's own translation of its dialogs and standard
// buttons (qtbase_LANGUAGE.qm from Qt's translations directory) make the other languages.
// Texts of the message file, the help file and the databases come from the files of the
// language (languageFile in base/settings.h).
#pragma once

#include <string>

namespace veskoudc {

// The system's locale for messages as Qt reads it (LANGUAGE, then LC_ALL, LC_MESSAGES,
// LANG): the first of the system's languages for the user interface.
std::string systemMessageLocale();

// Installs the translators of language (kRussian or kEnglish) into the application, in
// place of those of an earlier start in the same process. Russian needs none of the
// workstation's and takes Qt's Russian; English takes the workstation's English and needs
// none of Qt's, whose texts are English. False when a translation that the language needs
// cannot be loaded (said on standard error); the windows then show those texts as written.
bool installTranslations(const std::string& language);

// Removes the translators that installTranslations installed: the windows made afterwards
// show the texts as written.
void removeTranslations();

}  // namespace veskoudc
