/*
 * Keeps at most one workstation translator and one Qt translator installed, tracked through
 * QPointers. installTranslations removes both before it loads the one that the language needs.
 */
#include "shell/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <cstdio>

#include "base/settings.h"

namespace veskoudc {

namespace {
// The translators installed by the last start; the application owns them.
QPointer<QTranslator> ownTranslator;
QPointer<QTranslator> qtTranslator;

void removeTranslator(QPointer<QTranslator>& translator) {
    if (!translator) return;
    QCoreApplication::removeTranslator(translator);
    // Deleting the translator clears the QPointer, so a second removal returns at once.
    delete translator;
}

// Loads file from directory and installs it; false when it cannot be loaded.
bool install(QPointer<QTranslator>& slot, const QString& file, const QString& directory) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    // A failed load leaves the slot empty and nothing installed.
    if (!translator->load(file, directory)) {
        std::fprintf(stderr, "veskoudc: the translation %s cannot be loaded from %s\n", qPrintable(file),
                     qPrintable(directory));
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    slot = translator;
    return true;
}
}  // namespace

// value(0) gives an empty string when the system lists no languages.
std::string systemMessageLocale() { return QLocale::system().uiLanguages().value(0).toStdString(); }

void removeTranslations() {
    removeTranslator(ownTranslator);
    removeTranslator(qtTranslator);
}

bool installTranslations(const std::string& language) {
    removeTranslations();
    if (language == kRussian) {
        return install(qtTranslator, QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    // Any language other than kRussian loads "veskoudc_" followed by its name from the program's
    // resources.
    return install(ownTranslator, QStringLiteral("veskoudc_") + QString::fromStdString(language),
                   QStringLiteral(":/translations"));
}

}  // namespace veskoudc
