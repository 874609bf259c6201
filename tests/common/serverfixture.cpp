#include "serverfixture.h"

#include "simulatorprocess.h"

#include "core/common/configuration.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {

QMutex logGuard;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;

void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&logGuard);
        logLines.append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

namespace ServerFixture {

void loadSettings(const QString &name)
{
    Configuration::instance()->load(name);
    VideoApplication::instance();
}

QString settingsPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QDir::separator() + name
            + QStringLiteral(".xml");
}

QByteArray settingsText(const QString &name)
{
    QFile file(settingsPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray text = file.readAll();
    // Byte-array values are stored in hexadecimal: add them decoded.
    Configuration::RealmMap realms;
    if (Configuration::parseDocument(text, &realms)) {
        for (const ConfigParamMap &realm : qAsConst(realms)) {
            for (const ConfigParamPtr &param : realm)
                text += '\n' + param->key().toUtf8() + '=' + param->valueAsVariant().toByteArray();
        }
    }
    return text;
}

void captureLog()
{
    previousHandler = qInstallMessageHandler(keepMessage);
}

QStringList capturedLog()
{
    QMutexLocker locker(&logGuard);
    return logLines;
}

bool logContains(const QString &text)
{
    for (const QString &line : capturedLog()) {
        if (line.contains(text))
            return true;
    }
    return false;
}

VideoApplication::EditServer simServer(const SimulatorProcess &sim, const QString &user, const QString &password)
{
    VideoApplication::EditServer server;
    server.address = sim.baseUrl();
    server.user = user;
    server.pw = password;
    server.url = QStringLiteral("pelvorn");
    server.client = QStringLiteral("pelvorn");
    return server;
}

int addSimServer(const SimulatorProcess &sim, const QString &user, const QString &password)
{
    QString error;
    return VideoApplication::instance()->addServer(simServer(sim, user, password), error);
}

} // namespace ServerFixture

int ServerFixture::openSimServer(const SimulatorProcess &sim, const QString &title)
{
    VideoApplication *app = VideoApplication::instance();
    VideoApplication::EditServer record = simServer(sim, SimulatorProcess::defaultUser(),
                                                    SimulatorProcess::defaultPassword());
    record.title = title;
    QString error;
    const int id = app->addServer(record, error);
    QSignalSpy opened(app, &VideoApplication::serverOpenned);
    app->openServer(id);
    while (opened.wait(10000)) {
        if (opened.last().first().toInt() == id)
            return id;
    }
    return -1;
}

void ServerFixture::closeAndRemoveAll()
{
    VideoApplication *app = VideoApplication::instance();
    for (const MediaServerPtr &server : app->servers()) {
        app->closeServer(server->id());
        app->removeServer(server->id());
    }
    QCoreApplication::processEvents();
}
