#include "numericconfigparam.h"

NumericConfigParam::NumericConfigParam(const QString &key, int defaultValue, bool ignoreRealm)
    : ConfigParam(Numeric, key, defaultValue, ignoreRealm)
{
}

// A value read from the settings file stays text until it is next set, so
// it is converted at every read; text that is no number reads as 0.
int NumericConfigParam::value() const
{
    return valueAsVariant().toInt();
}

void NumericConfigParam::setValue(int value)
{
    setValueAsVariant(value);
}

int NumericConfigParam::defaultValue() const
{
    return defaultValueAsVariant().toInt();
}
