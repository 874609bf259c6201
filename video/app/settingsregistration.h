#ifndef SETTINGSREGISTRATION_H
#define SETTINGSREGISTRATION_H

#include "core/common/configuration.h"

#include <QDebug>

// Registers a setting of the shells and dialogs and hands it out typed. A
// settings file edited by hand may hold the key under another type; the
// setting then starts again from its default instead of crashing the reader.
template <class Param>
QSharedPointer<Param> registerSetting(ConfigParam::Type type, const QString &key, const QVariant &defaultValue,
                                      const QString &title, bool ignoreRealm = true)
{
    Configuration *config = Configuration::instance();
    QSharedPointer<Param> param = qSharedPointerDynamicCast<Param>(
        config->createParam(type, key, defaultValue, title, QString(), ignoreRealm));
    if (!param) {
        qWarning() << "Setting" << key << "is stored with another type; it is registered anew";
        param = qSharedPointerDynamicCast<Param>(
            config->recreateParam(type, key, defaultValue, title, QString(), ignoreRealm));
    }
    return param;
}

inline NumericConfigParamPtr registerNumericSetting(const QString &key, int defaultValue, const QString &title,
                                                    bool ignoreRealm = true)
{
    return registerSetting<NumericConfigParam>(ConfigParam::Numeric, key, defaultValue, title, ignoreRealm);
}

inline StringConfigParamPtr registerStringSetting(const QString &key, const QString &defaultValue,
                                                  const QString &title, bool ignoreRealm = true)
{
    return registerSetting<StringConfigParam>(ConfigParam::String, key, defaultValue, title, ignoreRealm);
}

// A setting registered before through one of the functions above.
template <class Param>
QSharedPointer<Param> registeredSetting(const QString &key, const QString &realm = QString())
{
    Configuration *config = Configuration::instance();
    return qSharedPointerDynamicCast<Param>(realm.isEmpty() ? config->getParam(key) : config->getParam(key, realm));
}

#endif // SETTINGSREGISTRATION_H
