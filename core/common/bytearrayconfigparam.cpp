#include "bytearrayconfigparam.h"

ByteArrayConfigParam::ByteArrayConfigParam(const QString &key, const QByteArray &defaultValue, bool ignoreRealm)
    : ConfigParam(ByteArray, key, defaultValue, ignoreRealm)
{
}

QByteArray ByteArrayConfigParam::value() const
{
    return valueAsVariant().toByteArray();
}

void ByteArrayConfigParam::setValue(const QByteArray &value)
{
    setValueAsVariant(value);
}

QByteArray ByteArrayConfigParam::defaultValue() const
{
    return defaultValueAsVariant().toByteArray();
}
