#ifndef NUMERICCONFIGPARAM_H
#define NUMERICCONFIGPARAM_H

#include "configparam.h"

class ZYNCORE_EXPORT NumericConfigParam : public ConfigParam
{
public:
    int value() const;
    void setValue(int value);
    int defaultValue() const;

private:
    friend class Configuration;

    NumericConfigParam(const QString &key, int defaultValue, bool ignoreRealm);
};

typedef QSharedPointer<NumericConfigParam> NumericConfigParamPtr;

#endif // NUMERICCONFIGPARAM_H
