#ifndef SIMULATORPROCESS_H
#define SIMULATORPROCESS_H

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// Runs the media-server simulator (tools/mediaserver-sim) for one test:
// start() launches it on free ports of 127.0.0.1 with a private request log,
// the destructor stops it. control() reaches the "/_sim/" endpoint with a
// blocking socket, so it never spins the test's event loop.
class SimulatorProcess : public QObject
{
    Q_OBJECT
public:
    explicit SimulatorProcess(QObject *parent = nullptr);
    ~SimulatorProcess() override;

    // Extra command-line arguments, e.g. {"--session-timeout", "3"}.
    bool start(const QStringList &extraArgs = QStringList(), int timeoutMs = 30000);
    // The same with this inventory (users, computers, devices) in place of
    // the built-in one.
    bool startWithInventory(const QJsonObject &inventory, const QStringList &extraArgs = QStringList());
    void stop();
    bool isRunning() const;

    int httpPort() const { return m_httpPort; }
    int mediaPort() const { return m_mediaPort; }
    // "http://127.0.0.1:<httpPort>", without a trailing slash.
    QString baseUrl() const;
    QString logPath() const { return m_logPath; }
    QString errorString() const { return m_errorString; }

    // One control request, e.g. control("POST", "faults/session", {{"mode", "refuse"}});
    // the path may also be given with its "/_sim/" prefix. Returns the reply's
    // JSON (an invalid value when the request failed; see errorString()).
    QJsonValue control(const QString &method, const QString &path,
                       const QJsonObject &body = QJsonObject(), int *status = nullptr);
    // The simulator's counters and state ("sessions", "streams", ...).
    QJsonObject state();
    // Polls state() until state()[key] equals value, letting the caller's
    // event loop run in between; false when the time runs out.
    bool waitForState(const QString &key, const QJsonValue &value, int timeoutMs = 10000);
    // Clears every fault switched on through control() and answers held replies.
    bool clearFaults();

    // Forgets the requests logged so far (also in the log file).
    bool clearRequests();
    // The logged requests, oldest first; with a path, only those whose decoded
    // path equals it, or starts with it when the path ends in "*".
    QList<QJsonObject> requests(const QString &path = QString()) const;
    // The same from the simulator's memory, where each request that has been
    // answered also holds the answer's "status".
    QList<QJsonObject> answeredRequests(const QString &path = QString());
    // The identifiers of the media connections that carry no stream.
    QStringList socketsWithoutStream();

    static QString defaultUser() { return QStringLiteral("admin"); }
    static QString defaultPassword() { return QStringLiteral("admin-pass"); }
    static QString scriptPath();

private:
    QProcess m_process;
    QTemporaryDir m_dir;
    QString m_logPath;
    QString m_errorString;
    int m_httpPort = 0;
    int m_mediaPort = 0;
};

#endif // SIMULATORPROCESS_H
