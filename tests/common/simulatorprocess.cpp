#include "simulatorprocess.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>

namespace {
const int ControlTimeoutMs = 10000;

QByteArray statusLineAndBody(const QByteArray &reply, int *status)
{
    const int end = reply.indexOf("\r\n\r\n");
    const QList<QByteArray> firstLine = reply.left(reply.indexOf("\r\n")).split(' ');
    if (status)
        *status = firstLine.size() > 1 ? firstLine.at(1).toInt() : 0;
    return end < 0 ? QByteArray() : reply.mid(end + 4);
}
} // namespace

SimulatorProcess::SimulatorProcess(QObject *parent)
    : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SimulatorProcess::~SimulatorProcess()
{
    stop();
}

QString SimulatorProcess::scriptPath()
{
    return QStringLiteral(ZYN_SOURCE_ROOT "/tools/mediaserver-sim/mediaserver_sim.py");
}

bool SimulatorProcess::startWithInventory(const QJsonObject &inventory, const QStringList &extraArgs)
{
    QFile file(m_dir.filePath(QStringLiteral("inventory.json")));
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(inventory).toJson()) < 0 || !file.flush()) {
        m_errorString = QStringLiteral("the inventory could not be written: ") + file.errorString();
        return false;
    }
    file.close();
    return start(QStringList{QStringLiteral("--inventory"), file.fileName()} + extraArgs);
}

bool SimulatorProcess::start(const QStringList &extraArgs, int timeoutMs)
{
    stop();
    if (!m_dir.isValid()) {
        m_errorString = QStringLiteral("no temporary folder for the request log");
        return false;
    }
    m_logPath = m_dir.filePath(QStringLiteral("requests.jsonl"));
    QFile::remove(m_logPath);
    // Its stdin is our pipe: when this process dies, the simulator ends too.
    QStringList args{scriptPath(), QStringLiteral("--http-port"), QStringLiteral("0"),
                     QStringLiteral("--media-port"), QStringLiteral("0"),
                     QStringLiteral("--log"), m_logPath, QStringLiteral("--exit-with-stdin")};
    // One clip cache per build tree: the test runner gives every test its own
    // HOME and XDG folders, and making the clip again each time is slow.
    if (!extraArgs.contains(QStringLiteral("--cache-dir")))
        args << QStringLiteral("--cache-dir") << QStringLiteral(ZYN_BINARY_ROOT "/mediaserver-sim-cache");
    args << extraArgs;
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_errorString = m_process.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (!m_process.canReadLine()) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || m_process.state() != QProcess::Running) {
            m_errorString = QStringLiteral("the simulator did not report its ports");
            stop();
            return false;
        }
        m_process.waitForReadyRead(qMin(left, 200));
    }
    const QJsonObject ports = QJsonDocument::fromJson(m_process.readLine()).object();
    m_httpPort = ports.value(QStringLiteral("httpPort")).toInt();
    m_mediaPort = ports.value(QStringLiteral("mediaPort")).toInt();
    if (m_httpPort <= 0 || m_mediaPort <= 0) {
        m_errorString = QStringLiteral("the simulator reported no ports");
        stop();
        return false;
    }
    return true;
}

void SimulatorProcess::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    m_httpPort = 0;
    m_mediaPort = 0;
}

bool SimulatorProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QString SimulatorProcess::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_httpPort);
}

QJsonValue SimulatorProcess::control(const QString &method, const QString &path,
                                     const QJsonObject &body, int *status)
{
    if (status)
        *status = 0;
    QString target = path;
    if (!target.startsWith(QLatin1String("/_sim/")))
        target = QStringLiteral("/_sim/") + (target.startsWith(QLatin1Char('/')) ? target.mid(1) : target);
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QByteArray request = method.toLatin1() + ' ' + target.toUtf8() + " HTTP/1.1\r\n"
                         "Host: 127.0.0.1\r\nConnection: close\r\n"
                         "Content-Type: application/json\r\n"
                         "Content-Length: " + QByteArray::number(payload.size()) + "\r\n\r\n" + payload;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_httpPort));
    if (!socket.waitForConnected(ControlTimeoutMs)) {
        m_errorString = socket.errorString();
        return QJsonValue();
    }
    socket.write(request);
    socket.waitForBytesWritten(ControlTimeoutMs);
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < ControlTimeoutMs) {
        socket.waitForReadyRead(100);
        reply += socket.readAll();
    }
    reply += socket.readAll();
    int code = 0;
    const QByteArray content = statusLineAndBody(reply, &code);
    if (status)
        *status = code;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &error);
    if (code != 200 || error.error != QJsonParseError::NoError) {
        m_errorString = QStringLiteral("control %1 %2 failed: %3 %4")
                            .arg(method, target).arg(code).arg(QString::fromUtf8(content));
        qWarning().noquote() << m_errorString;
        if (error.error != QJsonParseError::NoError)
            return QJsonValue();
    }
    if (doc.isArray())
        return doc.array();
    return doc.object();
}

QJsonObject SimulatorProcess::state()
{
    return control(QStringLiteral("GET"), QStringLiteral("state")).toObject();
}

bool SimulatorProcess::waitForState(const QString &key, const QJsonValue &value, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (state().value(key) != value) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

bool SimulatorProcess::clearFaults()
{
    int status = 0;
    control(QStringLiteral("DELETE"), QStringLiteral("faults"), QJsonObject(), &status);
    return status == 200;
}

bool SimulatorProcess::clearRequests()
{
    int status = 0;
    control(QStringLiteral("DELETE"), QStringLiteral("requests"), QJsonObject(), &status);
    return status == 200;
}

namespace {

bool pathMatches(const QJsonObject &entry, const QString &path)
{
    if (entry.isEmpty())
        return false;
    const QString entryPath = entry.value(QStringLiteral("path")).toString();
    if (path.endsWith(QLatin1Char('*')))
        return entryPath.startsWith(path.chopped(1));
    return path.isEmpty() || entryPath == path;
}

} // namespace

QList<QJsonObject> SimulatorProcess::requests(const QString &path) const
{
    QList<QJsonObject> result;
    QFile file(m_logPath);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    while (!file.atEnd()) {
        const QJsonObject entry = QJsonDocument::fromJson(file.readLine()).object();
        if (pathMatches(entry, path))
            result << entry;
    }
    return result;
}

QStringList SimulatorProcess::socketsWithoutStream()
{
    QStringList sockets;
    const QJsonArray connections =
        control(QStringLiteral("GET"), QStringLiteral("media")).toObject().value(QStringLiteral("connections")).toArray();
    for (const QJsonValue &value : connections) {
        const QJsonObject connection = value.toObject();
        if (connection.value(QStringLiteral("stream")).isNull())
            sockets << connection.value(QStringLiteral("socket")).toString();
    }
    return sockets;
}

QList<QJsonObject> SimulatorProcess::answeredRequests(const QString &path)
{
    QList<QJsonObject> result;
    const QJsonArray entries = control(QStringLiteral("GET"), QStringLiteral("requests")).toArray();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        if (pathMatches(entry, path))
            result << entry;
    }
    return result;
}
