#include "passwordstore.h"

#include "core/common/logtext.h"

#include <qt5keychain/keychain.h>

#include <QtDebug>

PasswordStore *PasswordStore::m_store = nullptr;

PasswordStore *PasswordStore::instance()
{
    if (!m_store)
        m_store = new PasswordStore();
    return m_store;
}

PasswordStore::PasswordStore()
    : QObject(nullptr)
{
}

QString PasswordStore::serviceName()
{
    return QStringLiteral("vorlan_mirel media servers");
}

// Every job counts towards isBusy() until its finished slot calls jobDone().
void PasswordStore::startJob(QKeychain::Job *job, const QString &uuid, FinishedSlot finished)
{
    job->setInsecureFallback(false);
    job->setKey(uuid);
    connect(job, &QKeychain::Job::finished, this, finished);
    ++m_jobs;
    job->start();
}

void PasswordStore::read(const QString &uuid)
{
    if (m_reading.contains(uuid))
        return;
    m_reading.insert(uuid);
    startJob(new QKeychain::ReadPasswordJob(serviceName(), this), uuid, &PasswordStore::slotReadFinished);
}

void PasswordStore::write(const QString &uuid, const QString &password)
{
    m_passwords.insert(uuid, password);
    auto *job = new QKeychain::WritePasswordJob(serviceName(), this);
    job->setTextData(password);
    startJob(job, uuid, &PasswordStore::slotWriteFinished);
}

void PasswordStore::remove(const QString &uuid)
{
    m_passwords.remove(uuid);
    startJob(new QKeychain::DeletePasswordJob(serviceName(), this), uuid, &PasswordStore::slotDeleteFinished);
}

QString PasswordStore::password(const QString &uuid, bool *known) const
{
    const auto it = m_passwords.constFind(uuid);
    if (known)
        *known = it != m_passwords.constEnd();
    return it != m_passwords.constEnd() ? it.value() : QString();
}

bool PasswordStore::isReading(const QString &uuid) const
{
    return m_reading.contains(uuid);
}

bool PasswordStore::isBusy() const
{
    return m_jobs > 0;
}

void PasswordStore::slotReadFinished(QKeychain::Job *job)
{
    const QString uuid = job->key();
    m_reading.remove(uuid);
    auto *readJob = static_cast<QKeychain::ReadPasswordJob *>(job);
    if (job->error() == QKeychain::NoError) {
        m_available = true;
        // A password given in this run while the read was under way is newer.
        if (!m_passwords.contains(uuid))
            m_passwords.insert(uuid, readJob->textData());
    } else if (job->error() != QKeychain::EntryNotFound) {
        noteStoreFailure(job, QStringLiteral("read"));
    }
    emit readFinished(uuid);
    jobDone();
}

void PasswordStore::slotWriteFinished(QKeychain::Job *job)
{
    const bool ok = job->error() == QKeychain::NoError;
    if (ok)
        m_available = true;
    else
        noteStoreFailure(job, QStringLiteral("write"));
    emit written(job->key(), ok);
    jobDone();
}

void PasswordStore::slotDeleteFinished(QKeychain::Job *job)
{
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        noteStoreFailure(job, QStringLiteral("delete"));
    jobDone();
}

void PasswordStore::noteStoreFailure(QKeychain::Job *job, const QString &what)
{
    m_available = false;
    qWarning().noquote() << QStringLiteral("Password store: %1 for server record %2 failed: %3")
                            .arg(what, LogText::preview(job->key()), LogText::preview(job->errorString()));
    if (!m_unavailableLogged) {
        m_unavailableLogged = true;
        qWarning().noquote() << "No desktop password store is reachable: server passwords are kept"
                                " in memory for this run only and are not saved anywhere.";
    }
}

// Jobs delete themselves once they have finished.
void PasswordStore::jobDone()
{
    if (--m_jobs == 0)
        emit idle();
}
