#include "configparam.h"

#include "configuration.h"

ConfigParam::ConfigParam(Type type, const QString &key, const QVariant &defaultValue, bool ignoreRealm)
    : m_defaultValue(defaultValue)
    , m_key(key)
    , m_ignoreRealm(ignoreRealm)
    , m_type(type)
{
}

ConfigParam::~ConfigParam() = default;

QVariant ConfigParam::valueAsVariant() const
{
    return m_value.isValid() ? m_value : m_defaultValue;
}

void ConfigParam::setValueAsVariant(QVariant value)
{
    m_value = value;
    Configuration::instance()->save();
}

QVariant ConfigParam::defaultValueAsVariant() const
{
    return m_defaultValue;
}
