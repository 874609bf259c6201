#include "applicationcontroller.h"

#include "application.h"
#include "settingsregistration.h"

#include "core/common/translations.h"
#include "video/core/videoapplication.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>

namespace {

const char *const kTranslationPrefixes[] = {
    ":/app/applications/quor/res/qm/vorlan_mirel_",   // this library
    ":/app/applications/quor/res/qm/video_app_",      // the QML layer of the desktop resource library
};

void installTranslations()
{
    for (const char *prefix : kTranslationPrefixes)
        Translations::install(QLatin1String(prefix));
}

} // namespace

ApplicationController::ApplicationController(Application *app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{
    installTranslations();

    if (m_app) {
        // Queued: the shell's destroy() must not unload the QML document
        // while the QML handler that asked for the restart still runs.
        connect(m_app, &Application::restart, this, &ApplicationController::slotRestart, Qt::QueuedConnection);
        connect(m_app, &Application::logout, this, &ApplicationController::slotLogout);
        connect(m_app, &Application::exit, this, &ApplicationController::slotExit);
        connect(m_app, &Application::destroyed, this, &ApplicationController::slotDestroyed);
    }

    registerStringSetting(QStringLiteral("Common.Launch.First"), QStringLiteral("true"),
                          tr("Is application launch first time?"));
    registerStringSetting(QStringLiteral("Common.Last.Realm"), QString(), tr("Last realm"));

    VideoApplication *registry = VideoApplication::instance();
    connect(registry, &VideoApplication::serverOpenned, this, &ApplicationController::slotServerOpenned);
    connect(registry, &VideoApplication::serverClosed, this, &ApplicationController::slotServerClosed);
    connect(registry, &VideoApplication::serverInited, this, &ApplicationController::slotServerInited);
    registry->load();
}

void ApplicationController::init()
{
    buildUserInterface();
    VideoApplication::instance()->start();
}

void ApplicationController::buildUserInterface()
{
    if (!m_app)
        return;
    m_app->create();
    m_app->init();
    m_app->show();
}

void ApplicationController::slotRestart()
{
    if (m_app)
        m_app->destroy();
}

void ApplicationController::slotLogout()
{
}

// Queued: an exit requested while the user interface is still being built
// (a close request handled inside show()) comes before the event loop runs,
// and QCoreApplication::quit() would be lost then.
void ApplicationController::slotExit()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

// The shell has released its window and view controllers after a restart
// request: build the user interface again, or the process would run on
// without a window or tray icon while holding the single-instance lock. The
// servers keep running.
void ApplicationController::slotDestroyed()
{
    buildUserInterface();
}

void ApplicationController::slotServerOpenned(int id)
{
    Q_UNUSED(id)
}

void ApplicationController::slotServerClosed(int id)
{
    Q_UNUSED(id)
}

void ApplicationController::slotServerInited(int id)
{
    Q_UNUSED(id)
}

void ApplicationController::slotSesionOpened(bool ok)
{
    Q_UNUSED(ok)
}

void ApplicationController::slotLoginClicked(bool checked)
{
    Q_UNUSED(checked)
}

void ApplicationController::slotExitClicked(bool checked)
{
    Q_UNUSED(checked)
    slotExit();
}

void ApplicationController::slotAuthNedeed()
{
    if (m_app)
        m_app->hide();
    init();
}

void ApplicationController::slotPlatformInited(bool ok)
{
    if (ok && m_app) {
        m_app->init();
        return;
    }
    QMessageBox::critical(nullptr, tr("Critical!"), tr("Can't init a platform. Check your configuration."),
                          QMessageBox::Ok, QMessageBox::NoButton);
}

void ApplicationController::slotWelcomeSuccess()
{
}
