#ifndef STRINGCONFIGPARAM_H
#define STRINGCONFIGPARAM_H

#include "configparam.h"

class ZYNCORE_EXPORT StringConfigParam : public ConfigParam
{
public:
    QString value() const;
    void setValue(const QString &value);
    QString defaultValue() const;

private:
    friend class Configuration;

    StringConfigParam(const QString &key, const QString &defaultValue, bool ignoreRealm);
};

typedef QSharedPointer<StringConfigParam> StringConfigParamPtr;

#endif // STRINGCONFIGPARAM_H
