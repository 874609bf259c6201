// The registry's stored records, passwords and active list, and what a second
// process reads back from the same settings file and password store.
#include "serverfixture.h"
#include "simulatorprocess.h"

#include "video/core/mediaserver.h"
#include "video/core/passwordstore.h"
#include "video/core/serverrecords.h"
#include "video/core/videoapplication.h"

#include "core/common/bytearrayconfigparam.h"
#include "core/common/configuration.h"

#include <QApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace ServerFixture;

namespace {

const char *const settingsName = "tst_serverregistry";

bool waitForPasswordStore()
{
    PasswordStore *store = PasswordStore::instance();
    if (!store->isBusy())
        return true;
    QSignalSpy idle(store, &PasswordStore::idle);
    return idle.wait(15000);
}

ByteArrayConfigParamPtr listParam(const QString &key)
{
    return qSharedPointerDynamicCast<ByteArrayConfigParam>(Configuration::instance()->getParam(key));
}

// ---- the second process --------------------------------------------------

int childMain(const QStringList &args)
{
    const QString mode = args.value(0);
    loadSettings(args.value(1));
    captureLog();
    VideoApplication *app = VideoApplication::instance();
    QJsonObject out;
    if (mode == QLatin1String("write-data")) {
        listParam(QStringLiteral("Common.Servers.Data"))->setValue(args.value(2).toUtf8());
    } else if (mode == QLatin1String("dump")) {
        app->load();
        if (!waitForPasswordStore())
            return 3;
        QJsonArray servers;
        for (const MediaServerPtr &server : app->servers()) {
            QJsonObject entry = QJsonObject::fromVariantMap(MediaServer::parseServer(server->uuid()));
            entry.insert(QStringLiteral("id"), server->id());
            entry.insert(QStringLiteral("serverTitle"), server->title());
            servers.append(entry);
        }
        out.insert(QStringLiteral("servers"), servers);
        out.insert(QStringLiteral("active"), QJsonArray::fromStringList(VideoApplication::activeUuids()));
    } else if (mode == QLatin1String("start")) {
        // A restart: the passwords are still being read when start() opens.
        app->load();
        QSignalSpy opened(app, &VideoApplication::serverOpenned);
        QSignalSpy errors(app, &VideoApplication::serverError);
        app->start();
        const bool answered = QTest::qWaitFor([&]() { return opened.count() + errors.count() > 0; }, 8000);
        out.insert(QStringLiteral("answered"), answered);
        QJsonArray active;
        for (const MediaServerPtr &server : app->activeServers())
            active.append(server->uuid());
        out.insert(QStringLiteral("opened"), opened.count());
        out.insert(QStringLiteral("errors"), errors.count());
        out.insert(QStringLiteral("activeServers"), active);
        out.insert(QStringLiteral("active"), QJsonArray::fromStringList(VideoApplication::activeUuids()));
    } else if (mode == QLatin1String("add")) {
        app->load();
        VideoApplication::EditServer record;
        record.address = QStringLiteral("http://10.9.9.9");
        record.pw = QStringLiteral("add-secret");
        QString error;
        out.insert(QStringLiteral("id"), app->addServer(record, error));
        out.insert(QStringLiteral("error"), error);
        waitForPasswordStore();
    } else {
        return 2;
    }
    out.insert(QStringLiteral("log"), QJsonArray::fromStringList(capturedLog()));
    QTextStream(stdout) << QJsonDocument(out).toJson(QJsonDocument::Compact) << '\n';
    return 0;
}

} // namespace

class TestServerRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void addEditRemoveSurviveRestart();
    void storedForms();
    void addRefusals();
    void oldRecordPasswordMoves();
    void unreadableListIsKept();

private:
    static QJsonObject runChild(const QStringList &args);
    static void verifyNoSecret(const QByteArray &text, const QStringList &secrets);

    VideoApplication *m_app = nullptr;
    SimulatorProcess m_sim;
    QStringList m_secrets;
};

QJsonObject TestServerRegistry::runChild(const QStringList &args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    if (!child.waitForFinished(30000) || child.exitCode() != 0) {
        qWarning() << "child failed" << args << child.exitCode();
        return QJsonObject();
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            return document.object();
    }
    return QJsonObject();
}

void TestServerRegistry::verifyNoSecret(const QByteArray &text, const QStringList &secrets)
{
    for (const QString &secret : secrets)
        QVERIFY2(!text.contains(secret.toUtf8()), qPrintable(secret));
}

void TestServerRegistry::initTestCase()
{
    captureLog();
    loadSettings(QLatin1String(settingsName));
    m_app = VideoApplication::instance();
    m_app->load();
    QVERIFY(m_app->servers().isEmpty());
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
}

void TestServerRegistry::addEditRemoveSurviveRestart()
{
    QSignalSpy added(m_app, &VideoApplication::serverAdded);
    QSignalSpy removed(m_app, &VideoApplication::serverRemoved);
    QString error;

    VideoApplication::EditServer a;
    a.address = QStringLiteral("http://10.1.2.3:8080/some/path");
    a.user = QStringLiteral("alpha");
    a.pw = QStringLiteral("alpha-secret");
    a.port = 8080;
    const int idA = m_app->addServer(a, error);
    QCOMPARE(added.count(), 0);
    QTRY_COMPARE(added.count(), 1);
    QCOMPARE(added.first().first().toInt(), idA);
    QCOMPARE(m_app->server(idA)->title(), QString("10.1.2.3"));

    VideoApplication::EditServer b;
    b.address = QStringLiteral("10.1.2.3");
    b.user = QStringLiteral("beta");
    b.pw = QStringLiteral("beta-secret");
    const int idB = m_app->addServer(b, error);
    QCOMPARE(idB, idA + 1);
    QCOMPARE(m_app->server(idB)->title(), QString());

    const int idC = m_app->addServer(b, error);
    QCOMPARE(idC, idB + 1);
    QVERIFY(m_app->server(idC)->uuid() != m_app->server(idB)->uuid());

    const int idD = addSimServer(m_sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    QVERIFY(idD > idC);
    QVERIFY(error.isEmpty());

    // An edit without a password keeps the stored one.
    b.title = QStringLiteral("Bee");
    b.pw.clear();
    b.port = 81;
    m_app->editServer(idB, b, error);
    QCOMPARE(m_app->server(idB)->title(), QString("Bee"));
    QCOMPARE(m_app->server(idB)->port(), 81);
    QCOMPARE(MediaServer::parseServer(m_app->server(idB)->uuid()).value("pw").toString(), QString("beta-secret"));
    a.pw = QStringLiteral("alpha-new-secret");
    m_app->editServer(idA, a, error);
    m_app->editServer(9999, a, error);

    const QString uuidC = m_app->server(idC)->uuid();
    m_app->removeServer(idC);
    QVERIFY(!m_app->server(idC));
    QVERIFY(m_app->server(uuidC));
    QTRY_COMPARE(removed.count(), 1);
    QCOMPARE(m_app->servers().size(), 3);

    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    m_app->openServer(idD);
    QVERIFY(opened.wait(5000));
    m_app->openServer(idD);
    QVERIFY(opened.wait(5000));
    const QString uuidD = m_app->server(idD)->uuid();
    QCOMPARE(VideoApplication::activeUuids(), QStringList{uuidD});
    QVERIFY(waitForPasswordStore());
    QVERIFY(PasswordStore::instance()->available());

    const QJsonObject restart = runChild({"dump", settingsName});
    const QJsonArray servers = restart.value("servers").toArray();
    QCOMPARE(servers.size(), 3);
    QCOMPARE(servers.at(0).toObject().value("title").toString(), QString("10.1.2.3"));
    QCOMPARE(servers.at(0).toObject().value("port").toInt(), 8080);
    QCOMPARE(servers.at(0).toObject().value("user").toString(), QString("alpha"));
    QCOMPARE(servers.at(0).toObject().value("pw").toString(), QString("alpha-new-secret"));
    QCOMPARE(servers.at(1).toObject().value("title").toString(), QString("Bee"));
    QCOMPARE(servers.at(1).toObject().value("port").toInt(), 81);
    QCOMPARE(servers.at(1).toObject().value("pw").toString(), QString("beta-secret"));
    QCOMPARE(servers.at(2).toObject().value("uuid").toString(), uuidD);
    QCOMPARE(servers.at(2).toObject().value("pw").toString(), SimulatorProcess::defaultPassword());
    QCOMPARE(servers.at(2).toObject().value("id").toInt(), 2);
    QCOMPARE(restart.value("active").toArray(), QJsonArray{uuidD});

    m_secrets = QStringList{"alpha-secret", "alpha-new-secret", "beta-secret", SimulatorProcess::defaultPassword()};
    verifyNoSecret(settingsText(settingsName), m_secrets);
    verifyNoSecret(capturedLog().join('\n').toUtf8(), m_secrets);
    verifyNoSecret(QJsonDocument(restart.value("log").toArray()).toJson(), m_secrets);

    // The next run opens what was open, skipping and keeping a uuid that no
    // record has.
    listParam("Common.Servers.Active")->setValue(ServerRecords::writeUuidList({"{gone}", uuidD}));
    const QJsonObject started = runChild({"start", settingsName});
    QCOMPARE(started.value("opened").toInt(), 1);
    QCOMPARE(started.value("errors").toInt(), 0);
    QCOMPARE(started.value("activeServers").toArray(), QJsonArray{uuidD});
    QCOMPARE(started.value("active").toArray(), QJsonArray({"{gone}", uuidD}));
    verifyNoSecret(QJsonDocument(started.value("log").toArray()).toJson(), m_secrets);
    listParam("Common.Servers.Active")->setValue(ServerRecords::writeUuidList({uuidD}));

    // Closing takes the server out of the active list, in the file as well.
    QSignalSpy closed(m_app, &VideoApplication::serverClosed);
    m_app->closeServer(idD);
    QVERIFY(closed.wait(2000));
    QCOMPARE(runChild({"dump", settingsName}).value("active").toArray(), QJsonArray());
}

void TestServerRegistry::storedForms()
{
    const QByteArray data = listParam("Common.Servers.Data")->value();
    bool ok = false;
    const QJsonArray records = ServerRecords::parseList(data, &ok);
    QVERIFY(ok);
    QCOMPARE(records.size(), 3);
    QCOMPARE(data, QJsonDocument(records).toJson(QJsonDocument::Indented));
    QVERIFY(data.startsWith("[\n    {\n        \"address\": "));
    const QRegularExpression uuidForm("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$");
    for (const QJsonValue &record : records) {
        const QJsonObject object = record.toObject();
        QCOMPARE(object.keys(), QStringList({"address", "client", "port", "pw", "title", "url", "user", "uuid"}));
        QCOMPARE(object.value("pw").toString(), QString());
        QVERIFY(uuidForm.match(object.value("uuid").toString()).hasMatch());
    }
    QCOMPARE(listParam("Common.Servers.Active")->value(), QByteArray("[\n]\n"));

    const QString uuid = records.first().toObject().value("uuid").toString();
    QSignalSpy opened(m_app, &VideoApplication::serverOpenned);
    const int id = m_app->server(uuid)->id();
    Q_UNUSED(id)
    listParam("Common.Servers.Active")->setValue(ServerRecords::writeUuidList({uuid, "{gone}"}));
    QCOMPARE(listParam("Common.Servers.Active")->value(),
             QByteArray("[\n    \"") + uuid.toUtf8() + "\",\n    \"{gone}\"\n]\n");
    listParam("Common.Servers.Active")->setValue("[\n]\n");
}

void TestServerRegistry::addRefusals()
{
    QString error = QStringLiteral("untouched");
    VideoApplication::EditServer empty;
    QCOMPARE(m_app->addServer(empty, error), -1);
    QCOMPARE(error, QString("Server address is empty."));
    bool ok = true;
    const VideoApplication::EditServer none = VideoApplication::editServer(QStringLiteral("{nobody}"), ok);
    QVERIFY(!ok);
    QCOMPARE(none.port, -1);
    QVERIFY(none.address.isEmpty());
}

void TestServerRegistry::oldRecordPasswordMoves()
{
    const QString name = QStringLiteral("tst_serverregistry_old");
    const QByteArray old = R"([{"address":"http://10.5.5.5","pw":"old-secret","title":"Old","uuid":"{old}"}])";
    QVERIFY(!runChild({"write-data", name, QString::fromUtf8(old)}).isEmpty());
    QVERIFY(settingsText(name).contains("old-secret"));

    const QJsonObject first = runChild({"dump", name});
    QCOMPARE(first.value("servers").toArray().first().toObject().value("pw").toString(), QString("old-secret"));
    QVERIFY(!settingsText(name).contains("old-secret"));
    QVERIFY(settingsText(name).contains("Old"));
    verifyNoSecret(QJsonDocument(first.value("log").toArray()).toJson(), {"old-secret"});

    const QJsonObject second = runChild({"dump", name});
    QCOMPARE(second.value("servers").toArray().first().toObject().value("pw").toString(), QString("old-secret"));
}

void TestServerRegistry::unreadableListIsKept()
{
    const QString name = QStringLiteral("tst_serverregistry_broken");
    const QString broken = QString::fromUtf8("[{\"address\":\"http://10.6.6.6\",\"uuid\":\"{kept}\"},");
    QVERIFY(!runChild({"write-data", name, broken}).isEmpty());

    const QJsonObject added = runChild({"add", name});
    QCOMPARE(added.value("id").toInt(), -1);
    QVERIFY(!added.value("error").toString().isEmpty());
    QVERIFY(settingsText(name).contains("{kept}"));
    const QString log = QString::fromUtf8(QJsonDocument(added.value("log").toArray()).toJson());
    QVERIFY2(log.contains("can't be read"), qPrintable(log));
    QVERIFY(!log.contains("add-secret"));
    QVERIFY(runChild({"dump", name}).value("servers").toArray().isEmpty());
}

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.value(1) == QLatin1String("--child"))
        return childMain(args.mid(2));
    TestServerRegistry test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serverregistry.moc"
