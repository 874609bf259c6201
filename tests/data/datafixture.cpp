#include "datafixture.h"

#include "simulatorprocess.h"

#include "core/common/configuration.h"
#include "video/core/videoapplication.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

namespace DataFixture {

void loadSettings(const QString &name)
{
    Configuration::instance()->load(name);
    VideoApplication::instance();
}

MediaServerPtr openServer(SimulatorProcess &sim, bool *opened, int timeoutMs)
{
    VideoApplication *app = VideoApplication::instance();
    VideoApplication::EditServer record;
    record.address = sim.baseUrl();
    record.title = QStringLiteral("Simulator");
    record.user = SimulatorProcess::defaultUser();
    record.pw = SimulatorProcess::defaultPassword();
    record.url = QStringLiteral("pelvorn");
    record.client = QStringLiteral("pelvorn");
    QString error;
    const int id = app->addServer(record, error);
    const MediaServerPtr server = app->server(id);
    if (!server) {
        qWarning() << "server not added:" << error;
        return server;
    }
    QSignalSpy reports(server.data(), &MediaServer::serverOpenned);
    app->openServer(id);
    if (!reports.wait(timeoutMs) && reports.isEmpty()) {
        qWarning() << "server" << id << "did not report its opening";
        return MediaServerPtr();
    }
    if (opened)
        *opened = reports.first().at(1).toBool();
    return server;
}

void closeAllServers()
{
    VideoApplication *app = VideoApplication::instance();
    for (const MediaServerPtr &server : app->servers()) {
        app->closeServer(server->id());
        app->removeServer(server->id());
    }
}

void removeServer(const MediaServerPtr &server)
{
    VideoApplication::instance()->closeServer(server->id());
    VideoApplication::instance()->removeServer(server->id());
}

MediaServerPtr startAndOpen(SimulatorProcess *sim)
{
    if (!sim->start({QStringLiteral("--journal-interval"), QStringLiteral("0")})) {
        qWarning() << "simulator not started:" << sim->errorString();
        return MediaServerPtr();
    }
    bool opened = false;
    const MediaServerPtr server = openServer(*sim, &opened);
    return opened ? server : MediaServerPtr();
}

int logMark(const SimulatorProcess &sim)
{
    return sim.requests().size();
}

QList<QJsonObject> requestsSince(const SimulatorProcess &sim, int mark, const QString &path)
{
    const QList<QJsonObject> all = sim.requests();
    QList<QJsonObject> found;
    for (int i = mark; i < all.size(); ++i) {
        const QString entryPath = all.at(i).value(QStringLiteral("path")).toString();
        if (path.isEmpty() ? entryPath != QLatin1String("/VorlanFacade/session/KeepAlive") : entryPath == path)
            found << all.at(i);
    }
    return found;
}

QStringList queryItems(const QJsonObject &request)
{
    QStringList items;
    const QJsonArray array = request.value(QStringLiteral("queryItems")).toArray();
    for (const QJsonValue &item : array)
        items << item.toArray().at(0).toString() + QLatin1Char('=') + item.toArray().at(1).toString();
    return items;
}

QString itemValue(const QJsonObject &request, const QString &key)
{
    for (const QString &item : queryItems(request)) {
        if (item.startsWith(key + QLatin1Char('=')))
            return item.mid(key.size() + 1);
    }
    return QString();
}

QList<QJsonObject> waitForRequests(const SimulatorProcess &sim, int mark, const QString &path, int count)
{
    QList<QJsonObject> found;
    (void)QTest::qWaitFor([&] {
        found = requestsSince(sim, mark, path);
        return found.size() >= count;
    }, 5000);
    return found;
}

QString header(const QJsonObject &request, const QString &name)
{
    const QJsonObject headers = request.value(QStringLiteral("headers")).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return QString();
}

void failPath(SimulatorProcess &sim, const QString &method, const QString &path, int status, const QString &error)
{
    QJsonObject rule{{"path", path}, {"method", method}, {"status", status}};
    if (!error.isEmpty())
        rule.insert("error", error);
    sim.control(QStringLiteral("POST"), QStringLiteral("faults/path"), rule);
}

void answerPath(SimulatorProcess &sim, const QString &method, const QString &path, const QJsonValue &json)
{
    sim.control(QStringLiteral("POST"), QStringLiteral("faults/path"),
                QJsonObject{{"path", path}, {"method", method}, {"status", 200}, {"json", json}});
}

void refuseStrictly(SimulatorProcess &sim, const QString &check, const QString &path)
{
    sim.control(QStringLiteral("POST"), QStringLiteral("faults/strict"),
                QJsonObject{{"check", check}, {"path", path}, {"count", 1}});
}

} // namespace DataFixture
