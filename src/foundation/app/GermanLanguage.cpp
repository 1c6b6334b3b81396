/*
 * Sets German as Qt's default locale and installs Qt's German translation from Qt's translations
 * folder. It tries the combined "qt" catalogue first and "qtbase" second.
 */
#include "foundation/app/GermanLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qel {

QTranslator* installGermanLanguage(QCoreApplication& app)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    auto* translator = new QTranslator(&app);
    // "qt_de" names the translations of all Qt modules (qtbase_de and the others).
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // When neither catalogue loads, the translator is deleted and nullptr returned, while the
    // locale stays German.
    if (!translator->load(german, QStringLiteral("qt"), QStringLiteral("_"), folder)
        && !translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace qel
