#include "qtkit/JapaneseQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace sorenta {

bool UseJapaneseForQt(QCoreApplication& application)
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    // The browser takes its language from the default locale when it starts.
    QLocale::setDefault(japanese);
    auto* translator = new QTranslator(&application);
    // "qt_ja" gathers the catalogues of the Qt modules (qtbase_ja and the others).
    if (!translator->load(japanese, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace sorenta
