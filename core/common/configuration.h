#ifndef CONFIGURATION_H
#define CONFIGURATION_H

#include "core_global.h"
#include "bytearrayconfigparam.h"
#include "configparam.h"
#include "numericconfigparam.h"
#include "stringconfigparam.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The process-wide settings store. "default_realm" registers every key; any
// other realm holds its own copies of the keys that are not ignoreRealm.
// Every change of a value rewrites the whole settings file at once.
// Used from the GUI thread only.
class ZYNCORE_EXPORT Configuration
{
public:
    // Realm name -> the parameters of that realm by key.
    typedef QMap<QString, ConfigParamMap> RealmMap;

    static Configuration *instance();

    ConfigParamPtr createParam(ConfigParam::Type type, const QString &key, const QVariant &defaultValue,
                               const QString &title, const QString &description, bool ignoreRealm);
    StringConfigParamPtr createStringParam(const QString &key, const QString &defaultValue,
                                           const QString &title, const QString &description, bool ignoreRealm);
    NumericConfigParamPtr createNumericParam(const QString &key, int defaultValue,
                                             const QString &title, const QString &description, bool ignoreRealm);
    // Registers a setting and hands it out with its type. A settings file
    // edited by hand may hold the key under another type; the setting then
    // starts again from its default (logged) rather than leaving its reader
    // without it.
    template <class Param>
    QSharedPointer<Param> createTypedParam(ConfigParam::Type type, const QString &key, const QVariant &defaultValue,
                                           const QString &title, const QString &description, bool ignoreRealm)
    {
        QSharedPointer<Param> param = qSharedPointerDynamicCast<Param>(
            createParam(type, key, defaultValue, title, description, ignoreRealm));
        if (!param) {
            qWarning("Setting %s is stored with another type; it is registered anew with its default",
                     qPrintable(key));
            param = qSharedPointerDynamicCast<Param>(
                recreateParam(type, key, defaultValue, title, description, ignoreRealm));
        }
        return param;
    }
    // Drops the key from every realm and registers it anew with the given
    // default, for a stored parameter whose type is not the one the caller
    // needs. Like registration, it does not write the file.
    ConfigParamPtr recreateParam(ConfigParam::Type type, const QString &key, const QVariant &defaultValue,
                                 const QString &title, const QString &description, bool ignoreRealm);

    // Reading a key that was never registered stops the process.
    ConfigParamPtr getParam(const QString &key);
    ConfigParamPtr getParam(const QString &key, const QString &realm);

    bool resetParam(const QString &key);
    bool resetParam(const QString &key, const QString &realm);

    ConfigParamList params() const;
    ConfigParamList params(const QString &realm) const;
    QStringList realms() const;
    QString currentRealm() const;

    bool createRealm(const QString &title);
    bool setRealm(const QString &title);
    bool renameRealm(const QString &oldTitle, const QString &newTitle);

    // Largest settings file that is read (and written), and deepest nesting
    // of elements (the format uses four levels; markup inside a setting's
    // text is read as text, so a few more are allowed). Anything beyond
    // counts as unreadable.
    static const int MaxFileSize = 4 * 1024 * 1024;
    static const int MaxNesting = 8;

    // Reads "<config dir>/<name>.xml" into the store; false when there is no
    // file or it can't be read: not a regular file, too large, too deeply
    // nested or not well-formed XML. Such a file is moved aside as a numbered
    // ".bad" copy before the next write.
    bool load(const QString &name);
    // Writes the whole store; not when the file would be larger than
    // MaxFileSize, which leaves the old file as it is. A failure is logged
    // and shown to the user in a box that does not wait: save() never runs an
    // event loop of its own.
    bool save();
    QString errorString() const;
    // Full path of the settings file of the current base name.
    QString fileName() const;

    // Forgets every realm and parameter and returns to the state right after
    // construction. The file is not touched.
    void clear();

    // The file format, usable without the store and without a file. The
    // document is written in one pass, in time linear in its size.
    static bool parseDocument(const QByteArray &data, RealmMap *realms, QString *errorString = nullptr);
    static QByteArray toDocument(const RealmMap &realms);

    static QString defaultRealm();

private:
    Configuration();
    Q_DISABLE_COPY(Configuration)

    static ConfigParamPtr makeParam(ConfigParam::Type type, const QString &key, const QVariant &defaultValue,
                                    const QString &title, const QString &description, bool ignoreRealm);
    static ConfigParamPtr paramFromNode(const class QDomNode &node);
    bool readFile(const QString &path, QByteArray *data);
    bool refuseFile(const QString &path, const QString &reason, bool keepAside);
    bool keepUnreadableFile(const QString &path);
    bool writeFailed(const QString &reason);

    static Configuration *m_config;

    QString m_organizationName;
    QString m_currentRealm;
    RealmMap m_paramRealms;
    QString m_errorString;
    // The file on disk could not be read: it is moved aside before the next
    // write replaces it.
    bool m_unreadableFileOnDisk = false;
};

#endif // CONFIGURATION_H
