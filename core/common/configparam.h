#ifndef CONFIGPARAM_H
#define CONFIGPARAM_H

#include "core_global.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

class Configuration;

// One registered setting. Parameters are made only by Configuration, which
// also fills in the title and the description.
class ZYNCORE_EXPORT ConfigParam
{
public:
    enum Type {
        String = 0,
        Numeric = 1,
        ByteArray = 2,
        ByteArray64 = 3,
        DateTime = 4
    };

    virtual ~ConfigParam();

    QString key() const { return m_key; }
    QString title() const { return m_title; }
    QString description() const { return m_description; }
    Type type() const { return m_type; }
    bool ignoreRealm() const { return m_ignoreRealm; }

    // The value that was set, or the default while none was set.
    QVariant valueAsVariant() const;
    // Whether a value was set or read from the file: false while the
    // parameter follows its default.
    bool hasValue() const { return m_value.isValid(); }
    // Rewrites the whole settings file. An invalid variant makes the
    // parameter follow its default again.
    void setValueAsVariant(QVariant value);
    QVariant defaultValueAsVariant() const;

protected:
    ConfigParam(Type type, const QString &key, const QVariant &defaultValue, bool ignoreRealm);

private:
    friend class Configuration;

    QVariant m_value;
    QVariant m_defaultValue;
    QString m_key;
    QString m_title;
    QString m_description;
    bool m_ignoreRealm;
    Type m_type;
};

typedef QSharedPointer<ConfigParam> ConfigParamPtr;
typedef QList<ConfigParamPtr> ConfigParamList;
typedef QMap<QString, ConfigParamPtr> ConfigParamMap;

#endif // CONFIGPARAM_H
