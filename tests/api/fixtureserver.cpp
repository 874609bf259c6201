#include "fixtureserver.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
const int TimeoutMs = 15000;
}

QString RecordedRequest::header(const QString &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return QString();
}

FixtureServer::FixtureServer()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

FixtureServer::~FixtureServer()
{
    stop();
}

bool FixtureServer::start(const QStringList &extraArgs)
{
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral(ZYN_SOURCE_ROOT "/tests/api/fixture_server.py")} + extraArgs);
    if (!m_process.waitForStarted(TimeoutMs)) {
        m_errorString = m_process.errorString();
        return false;
    }
    const QByteArray line = command(QJsonObject());
    m_port = QJsonDocument::fromJson(line).object().value(QStringLiteral("port")).toInt();
    if (m_port <= 0) {
        m_errorString = QStringLiteral("the fixture server reported no port: ") + QString::fromUtf8(line);
        stop();
        return false;
    }
    return true;
}

void FixtureServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    m_port = 0;
}

QString FixtureServer::baseUrl(const QString &scheme) const
{
    return QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(m_port);
}

// An empty command only waits for the next line (the port at start-up).
QByteArray FixtureServer::command(const QJsonObject &command)
{
    if (!command.isEmpty())
        m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    QElapsedTimer clock;
    clock.start();
    while (!m_process.canReadLine() && clock.elapsed() < TimeoutMs && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(100);
    return m_process.canReadLine() ? m_process.readLine() : QByteArray();
}

bool FixtureServer::setReply(const QString &path, int status, const QByteArray &body, const QString &contentType)
{
    return setReply(path, status, body, QJsonObject{{QStringLiteral("contentType"), contentType}});
}

bool FixtureServer::setReply(const QString &path, int status, const QByteArray &body, const QJsonObject &extra)
{
    QJsonObject reply = extra;
    reply.insert(QStringLiteral("cmd"), QStringLiteral("reply"));
    reply.insert(QStringLiteral("path"), path);
    reply.insert(QStringLiteral("status"), status);
    reply.insert(QStringLiteral("body"), QString::fromUtf8(body));
    return QJsonDocument::fromJson(command(reply)).object().value(QStringLiteral("ok")).toBool();
}

QList<RecordedRequest> FixtureServer::requests()
{
    QList<RecordedRequest> result;
    const QJsonArray entries =
        QJsonDocument::fromJson(command(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("requests")}})).array();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        RecordedRequest request;
        request.method = entry.value(QStringLiteral("method")).toString();
        request.target = entry.value(QStringLiteral("target")).toString();
        request.path = entry.value(QStringLiteral("path")).toString();
        request.query = entry.value(QStringLiteral("query")).toString();
        request.hasQuery = entry.value(QStringLiteral("hasQuery")).toBool();
        for (const QJsonValue &header : entry.value(QStringLiteral("headers")).toArray()) {
            const QJsonArray pair = header.toArray();
            request.headers.append(qMakePair(pair.at(0).toString(), pair.at(1).toString()));
        }
        request.body = QByteArray::fromBase64(entry.value(QStringLiteral("body")).toString().toLatin1());
        result.append(request);
    }
    return result;
}

bool FixtureServer::clear()
{
    return QJsonDocument::fromJson(command(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("clear")}}))
        .object()
        .value(QStringLiteral("ok"))
        .toBool();
}
