#include "translations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

bool Translations::install(const QString &prefix)
{
    const QString path = prefix + QLocale::system().name() + QLatin1String(".qm");
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(path)) {
        qDebug("Translation %s not loaded", qPrintable(path));
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
