#ifndef PASSWORDSTORE_H
#define PASSWORDSTORE_H

#include "video_global.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace QKeychain {
class Job;
}

// The servers' passwords in the desktop session's password store (the Secret
// Service), each under the uuid of its server record. Every store operation
// runs as an asynchronous job, so neither the window nor the registry mutex
// waits for the store; the passwords known in this run are kept in memory
// and answered from there at once. When no store can be reached, a password
// lives in memory for this run only and is never written anywhere else.
class ZYNVIDEO_EXPORT PasswordStore : public QObject
{
    Q_OBJECT
public:
    static PasswordStore *instance();

    // Asks the store for the password of each uuid; readFinished(uuid)
    // follows for each.
    void read(const QString &uuid);
    // Remembers the password for this run and hands it to the store;
    // written(uuid, ok) follows.
    void write(const QString &uuid, const QString &password);
    void remove(const QString &uuid);

    // The password known for the uuid in this run; known is false when the
    // store had none (or has not answered yet).
    QString password(const QString &uuid, bool *known = nullptr) const;
    bool isReading(const QString &uuid) const;
    bool isBusy() const;

    // Whether the last operation found a working store.
    bool available() const { return m_available; }

    static QString serviceName();

signals:
    void readFinished(const QString &uuid);
    void written(const QString &uuid, bool ok);
    void idle();

private slots:
    void slotReadFinished(QKeychain::Job *job);
    void slotWriteFinished(QKeychain::Job *job);
    void slotDeleteFinished(QKeychain::Job *job);

private:
    using FinishedSlot = void (PasswordStore::*)(QKeychain::Job *);

    PasswordStore();
    void startJob(QKeychain::Job *job, const QString &uuid, FinishedSlot finished);
    void jobDone();
    void noteStoreFailure(QKeychain::Job *job, const QString &what);

    static PasswordStore *m_store;

    QHash<QString, QString> m_passwords;
    QSet<QString> m_reading;
    int m_jobs = 0;
    bool m_available = true;
    bool m_unavailableLogged = false;
};

#endif // PASSWORDSTORE_H
