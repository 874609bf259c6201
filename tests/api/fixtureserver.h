#ifndef FIXTURESERVER_H
#define FIXTURESERVER_H

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

// One recorded HTTP request of the fixture server, as it arrived.
struct RecordedRequest
{
    QString method;
    QString target;  // path and query exactly as on the request line
    QString path;
    QString query;
    bool hasQuery = false;
    QList<QPair<QString, QString>> headers;
    QByteArray body;

    // The first header of that name (case-insensitive), or a null string.
    QString header(const QString &name) const;
};

// Runs tests/api/fixture_server.py on a free port of 127.0.0.1. Commands go
// over the process's stdin and are answered on its stdout, so talking to it
// never spins the test's event loop.
class FixtureServer
{
public:
    FixtureServer();
    ~FixtureServer();

    bool start(const QStringList &extraArgs = QStringList());
    void stop();

    int port() const { return m_port; }
    QString baseUrl(const QString &scheme = QStringLiteral("http")) const;
    QString errorString() const { return m_errorString; }

    bool setReply(const QString &path, int status, const QByteArray &body,
                  const QString &contentType = QStringLiteral("application/json"));
    // Extra fields of the reply command ("repeat", "truncate", "dripMs").
    bool setReply(const QString &path, int status, const QByteArray &body, const QJsonObject &extra);
    QList<RecordedRequest> requests();
    bool clear();

private:
    QByteArray command(const QJsonObject &command);

    QProcess m_process;
    int m_port = 0;
    QString m_errorString;
};

#endif // FIXTURESERVER_H
