#include "stringconfigparam.h"

StringConfigParam::StringConfigParam(const QString &key, const QString &defaultValue, bool ignoreRealm)
    : ConfigParam(String, key, defaultValue, ignoreRealm)
{
}

QString StringConfigParam::value() const
{
    return valueAsVariant().toString();
}

void StringConfigParam::setValue(const QString &value)
{
    setValueAsVariant(value);
}

QString StringConfigParam::defaultValue() const
{
    return defaultValueAsVariant().toString();
}
