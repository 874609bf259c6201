#ifndef BYTEARRAYCONFIGPARAM_H
#define BYTEARRAYCONFIGPARAM_H

#include "configparam.h"

class ZYNCORE_EXPORT ByteArrayConfigParam : public ConfigParam
{
public:
    QByteArray value() const;
    void setValue(const QByteArray &value);
    QByteArray defaultValue() const;

private:
    friend class Configuration;

    ByteArrayConfigParam(const QString &key, const QByteArray &defaultValue, bool ignoreRealm);
};

typedef QSharedPointer<ByteArrayConfigParam> ByteArrayConfigParamPtr;

#endif // BYTEARRAYCONFIGPARAM_H
