#ifndef SETTINGSREGISTRATION_H
#define SETTINGSREGISTRATION_H

#include "core/common/configuration.h"

// A setting of the shells and dialogs, registered and handed out typed (a
// stored value of another type starts again from the default).
template <class Param>
QSharedPointer<Param> registerSetting(ConfigParam::Type type, const QString &key, const QVariant &defaultValue,
                                      const QString &title, bool ignoreRealm = true)
{
    return Configuration::instance()->createTypedParam<Param>(type, key, defaultValue, title, QString(), ignoreRealm);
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
