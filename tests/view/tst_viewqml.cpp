// Runs the Qt Quick Test documents in qml/: each reaches the view
// controllers only through their context properties and QML types, as the
// user interface's documents do. Every document runs in its own process
// against its own simulator with one opened server.
#include "serverfixture.h"
#include "simulatorprocess.h"

#include "video/core/sessioncontroller.h"
#include "video/view/configviewcontroller.h"
#include "video/view/connectionviewcontroller.h"
#include "video/view/devicetypeviewcontroller.h"
#include "video/view/deviceviewcontroller.h"
#include "video/view/favoritesviewcontroller.h"
#include "video/view/journalviewcontroller.h"
#include "video/view/sessionviewcontroller.h"

#include <QDateTime>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>
#include <memory>

// What the documents need of the simulator, in QML's terms.
class TestSimulator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString baseUrl READ baseUrl CONSTANT)
    Q_PROPERTY(int serverId READ serverId CONSTANT)
public:
    TestSimulator(SimulatorProcess *sim, int serverId)
        : m_sim(sim)
        , m_serverId(serverId)
    {
    }

    QString baseUrl() const { return m_sim->baseUrl(); }
    int serverId() const { return m_serverId; }

    Q_INVOKABLE int requestCount(const QString &path) const { return m_sim->requests(path).size(); }
    // The raw query of the last request on that path; empty when none came.
    Q_INVOKABLE QString lastQuery(const QString &path) const
    {
        const QStringList sent = queries(path);
        return sent.isEmpty() ? QString() : sent.last();
    }
    // The raw queries of the requests on that path, oldest first.
    Q_INVOKABLE QStringList queries(const QString &path) const
    {
        QStringList result;
        for (const QJsonObject &request : m_sim->requests(path))
            result << request.value("rawQuery").toString();
        return result;
    }
    // A journal event just after now, so that the next polling period holds it.
    Q_INVOKABLE void addJournalEvent(const QString &computer, const QString &category, const QString &subject,
                                     const QString &text)
    {
        m_sim->control("POST", "journal/event",
                       {{"computer", computer},
                        {"category", category},
                        {"subject", subject},
                        {"text", text},
                        {"time", QDateTime::currentDateTime().addMSecs(500).toString(Qt::ISODateWithMs)}});
    }

private:
    SimulatorProcess *m_sim;
    int m_serverId;
};

// The test-side counterpart of the shell's registration: the QML types and
// the context properties the documents use.
class ViewQmlSetup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        ServerFixture::loadSettings(QStringLiteral("tst_viewqml"));
        // Registers the login session's server address for the documents.
        SessionController::instance();
        m_sim = std::make_unique<SimulatorProcess>();
        if (!m_sim->start({"--journal-interval", "0"}))
            qFatal("simulator did not start: %s", qPrintable(m_sim->errorString()));
        const int serverId = ServerFixture::openSimServer(*m_sim);
        if (serverId < 0)
            qFatal("simulated server did not open");
        m_testSim = std::make_unique<TestSimulator>(m_sim.get(), serverId);

        qmlRegisterType<DeviceTypeViewController>("DeviceTypeView", 1, 0, "DeviceTypeView");
        qmlRegisterType<ConfigViewController>("ViewParamType", 1, 0, "ViewParamType");
        m_device = std::make_unique<DeviceViewController>();
        m_device->init();
        m_journal = std::make_unique<JournalViewController>();
        m_favorites = std::make_unique<FavoritesViewController>();
        m_config = std::make_unique<ConfigViewController>();
        m_session = std::make_unique<SessionViewController>();
        m_connection = std::make_unique<ConnectionViewController>();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("ViewControllerDevice"), m_device.get());
        context->setContextProperty(QStringLiteral("ViewControllerJournal"), m_journal.get());
        context->setContextProperty(QStringLiteral("ViewControllerFavorites"), m_favorites.get());
        context->setContextProperty(QStringLiteral("ViewControllerConfig"), m_config.get());
        context->setContextProperty(QStringLiteral("ViewControllerSession"), m_session.get());
        context->setContextProperty(QStringLiteral("ViewControllerConnection"), m_connection.get());
        context->setContextProperty(QStringLiteral("TestSim"), m_testSim.get());
    }

    void cleanupTestCase()
    {
        m_journal->stop();
        m_device.reset();
        m_journal.reset();
        m_favorites.reset();
        m_config.reset();
        m_session.reset();
        m_connection.reset();
        ServerFixture::closeAndRemoveAll();
        m_testSim.reset();
        m_sim.reset();
    }

private:
    std::unique_ptr<SimulatorProcess> m_sim;
    std::unique_ptr<TestSimulator> m_testSim;
    std::unique_ptr<DeviceViewController> m_device;
    std::unique_ptr<JournalViewController> m_journal;
    std::unique_ptr<FavoritesViewController> m_favorites;
    std::unique_ptr<ConfigViewController> m_config;
    std::unique_ptr<SessionViewController> m_session;
    std::unique_ptr<ConnectionViewController> m_connection;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_viewqml, ViewQmlSetup)
#include "tst_viewqml.moc"
