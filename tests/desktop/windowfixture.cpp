/*
 * Runs the real main window inside a test and gives the test handles to drive it. start() writes
 * the settings file, loads it into the Configuration singleton, builds the shell and controller,
 * then looks for the resulting QQuickView and keeps it in m_view. The lookups, clicks and
 * screenshots all work through that pointer, so they need a successful start() first, and
 * followRestart() has to refresh it when the program replaces its window. Waiting is done with
 * QTest::qWait, which keeps the event loop running so the window can make progress.
 */
#include "windowfixture.h"

#include "quickitems.h"
#include "simulatorprocess.h"

#include "core/common/configuration.h"
#include "desktop/vorlan_mirel_desktop.h"
#include "video/app/applicationcontroller.h"
#include "video/app/applications/quor/quorvideoapplication.h"
#include "video/core/vorlanapi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTest>

namespace {
constexpr int kWaitMs = WindowFixture::waitMs;
}

WindowFixture::~WindowFixture()
{
    delete m_controller;
}

QByteArray WindowFixture::param(const QByteArray &key, const QByteArray &type, const QByteArray &value,
                                bool ignoreRealm)
{
    // The value goes in unescaped, so callers must pass text that is already valid inside XML.
    return "<param><key>" + key + "</key><title/><description/><default/><value>" + value + "</value><type>" + type
           + "</type><ignoreRealm>" + (ignoreRealm ? "true" : "false") + "</ignoreRealm></param>";
}

QByteArray WindowFixture::liveGrid(int layout, const QJsonArray &tiles)
{
    // The JSON is full of quotes, so it is escaped for the XML: {"a":1} is stored as
    // {&quot;a&quot;:1}.
    return param("Video.Quor.Live.Layout", "numeric", QByteArray::number(layout), false)
           + param("Video.Quor.Live.Tiles", "string",
                   QString::fromUtf8(QJsonDocument(tiles).toJson(QJsonDocument::Compact)).toHtmlEscaped().toUtf8(),
                   false);
}

QJsonObject WindowFixture::serverRecord(const QString &uuid, const QString &title, const SimulatorProcess &sim)
{
    return QJsonObject{ { "uuid", uuid }, { "title", title }, { "address", "http://127.0.0.1" },
                        { "port", sim.httpPort() }, { "user", SimulatorProcess::defaultUser() },
                        { "pw", SimulatorProcess::defaultPassword() }, { "url", "pelvorn" }, { "client", "pelvorn" } };
}

bool WindowFixture::start(const QList<QJsonObject> &servers, const QByteArray &extraParams,
                          const QByteArray &otherRealms)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        m_errorString = QStringLiteral("runs on an X server (the XVFB option of the test)");
        return false;
    }
    QJsonArray records;
    QJsonArray active;
    for (const QJsonObject &record : servers) {
        records << record;
        // Listing the uuid here as well is what marks the server as active; the record itself only
        // describes it.
        active << record.value("uuid");
    }
    // No tray, so a close request ends the program.
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Opening with WriteOnly empties an existing file of this name. The base name must match the
    // one passed to load() below.
    QFile file(configDir + "/vorlan_mirel_devel_v2.xml");
    if (!QDir().mkpath(configDir) || !file.open(QIODevice::WriteOnly)) {
        m_errorString = QStringLiteral("cannot write the settings file");
        return false;
    }
    // Both lists are written as hex, which needs no XML escaping: "[" becomes 5b.
    file.write("<config><realm title=\"default_realm\">"
               + param("Common.Servers.Data", "bytearray", QJsonDocument(records).toJson().toHex())
               + param("Common.Servers.Active", "bytearray", QJsonDocument(active).toJson().toHex())
               + param("Video.Common.ShowInTray", "string", "false")
               + param("Common.Application.Size.Width", "numeric", "1280")
               + param("Common.Application.Size.Height", "numeric", "800") + extraParams
               + "</realm>" + otherRealms + "</config>\n");
    // Closing flushes the buffered text, so load() reads the complete file.
    file.close();

    // What the launcher does before the event loop.
    Configuration::instance()->load(QStringLiteral("vorlan_mirel_devel_v2"));
    for (const char *key : { "Common.Application.OutputToFile", "Common.Api.InteractiveError" })
        Configuration::instance()->createParam(ConfigParam::String, key, "false", key, QString(), true);
    Configuration::instance()->createParam(ConfigParam::String, "Common.Realm", QString(), "realm", QString(), true);
    vorlan::Api::instance()->setInteractiveError(false);
    Vorlan_mirel_desktop::initResources();
    m_shell = new QuorVideoApplication(QStringLiteral("qrc:/app/applications/quor/main.qml"));
    m_controller = new ApplicationController(m_shell, nullptr);
    m_controller->init();

    // The view is picked out of the application's top-level windows; if there are several
    // QQuickViews, the last one wins.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *view = qobject_cast<QQuickView *>(window))
            m_view = view;
    }
    if (!m_view || m_view->status() != QQuickView::Ready) {
        m_errorString = QStringLiteral("the main window did not load");
        return false;
    }
    if (!QTest::qWaitForWindowExposed(m_view)) {
        m_errorString = QStringLiteral("the main window was not shown");
        return false;
    }
    return true;
}

// Call this while the old window still exists, because the QPointer can only track a living
// object; it turns null when the window is destroyed. Both loops share one clock: if the old
// window takes 20 s to go, 10 s remain for the new one. On a timeout the result is false, view()
// is null and errorString() is unchanged.
bool WindowFixture::followRestart()
{
    QPointer<QQuickView> old = m_view;
    QElapsedTimer clock;
    clock.start();
    while (old && clock.elapsed() < kWaitMs)
        QTest::qWait(50);
    m_view = nullptr;
    while (!m_view && clock.elapsed() < kWaitMs) {
        QTest::qWait(50);
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            auto *view = qobject_cast<QQuickView *>(window);
            // A window still loading or not yet exposed is passed over and looked at again on the
            // next round.
            if (view && view->status() == QQuickView::Ready && view->isExposed())
                m_view = view;
        }
    }
    return m_view;
}

QQuickItem *WindowFixture::item(const QString &objectName, QQuickItem *within) const
{
    return findItem(within ? within : m_view->contentItem(), objectName);
}

QQuickItem *WindowFixture::waitForItem(const QString &objectName, QQuickItem *within) const
{
    QQuickItem *found = nullptr;
    QElapsedTimer clock;
    clock.start();
    // The lookup comes before the clock check, so an item already present is returned without
    // waiting. After the time limit the result is null.
    while (!(found = item(objectName, within)) && clock.elapsed() < kWaitMs)
        QTest::qWait(100);
    return found;
}

QPoint WindowFixture::centre(QQuickItem *target) const
{
    // Scene coordinates are what mouseClick() expects for the view: an unscaled 100x40 item at
    // scene position (10, 20) gives (60, 40).
    return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
}

void WindowFixture::click(QQuickItem *target) const
{
    // A null target is skipped silently, so a test that must click should check the item itself.
    if (target)
        QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(target));
}

QStringList WindowFixture::notifications() const
{
    QStringList texts;
    if (QQuickItem *area = item(QStringLiteral("notifications"))) {
        for (QQuickItem *child : area->childItems()) {
            if (QQuickItem *text = findItem(child, QStringLiteral("notificationText")))
                texts << text->property("text").toString();
        }
    }
    return texts;
}

bool WindowFixture::screenshot(const QString &name) const
{
    const QImage shot = m_view->grabWindow();
    // ZYN_BINARY_ROOT must be a string literal, since it is joined to the prefix at compile time.
    // An empty grab or a failed save gives false.
    return !shot.isNull() && shot.save(QStringLiteral(ZYN_BINARY_ROOT "/desktop-") + name + ".png");
}
