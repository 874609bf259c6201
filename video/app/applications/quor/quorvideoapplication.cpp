#include "quorvideoapplication.h"

#include "video/app/settingsregistration.h"
#include "video/core/videoapplication.h"
#include "video/view/channelviewcontroller.h"
#include "video/view/configviewcontroller.h"
#include "video/view/connectionviewcontroller.h"
#include "video/view/devicetypeviewcontroller.h"
#include "video/view/deviceviewcontroller.h"
#include "video/view/favoritesviewcontroller.h"
#include "video/view/frameprovider.h"
#include "video/view/journalviewcontroller.h"
#include "video/view/playbackviewcontroller.h"
#include "video/view/qmlloaderrors.h"
#include "video/view/sessionviewcontroller.h"
#include "video/view/timelinequickitem.h"
#include "video/view/vorlanquickview.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>
#include <QVariantMap>
#include <QtQml>

#include <algorithm>
#include <cmath>

namespace {

const char *const kTrayIcon = ":/app/applications/quor/res/logo/icon_265x256.png";
// The main window's title: the program's name.
const char *const kWindowTitle = "Vorlan Mirel";

const char *const kPosX = "Common.Application.Pos.X";
const char *const kPosY = "Common.Application.Pos.Y";
const char *const kWidth = "Common.Application.Size.Width";
const char *const kHeight = "Common.Application.Size.Height";
const char *const kOverAll = "Video.Common.OverAll";
const char *const kShowInTray = "Video.Common.ShowInTray";
const char *const kDecompressWidth = "Video.Decompress.Width";
const char *const kDecompressHeight = "Video.Decompress.Height";

// Keys of a journal notification entry.
const char *const kNotificationType = "type";
const char *const kNotificationDate = "isoDate";
const char *const kNotificationText = "text";

const int kNotificationMs = 10000;
// Decoded video is scaled to the available screen size divided by this.
const double kDecompressDivisor = 1.8;

int numericValue(const char *key)
{
    NumericConfigParamPtr param = registeredSetting<NumericConfigParam>(QLatin1String(key));
    return param ? param->value() : 0;
}

// Whether the key holds a value of its own rather than its default: false
// until the window's position was stored once.
bool isStored(const char *key)
{
    NumericConfigParamPtr param = registeredSetting<NumericConfigParam>(QLatin1String(key));
    return param && param->hasValue();
}

void setNumericValue(const char *key, int value)
{
    if (NumericConfigParamPtr param = registeredSetting<NumericConfigParam>(QLatin1String(key)))
        param->setValue(value);
}

bool isTrue(const StringConfigParamPtr &param)
{
    return param && param->value() == QLatin1String("true");
}

} // namespace

QuorVideoApplication::QuorVideoApplication(QString rootSource)
    : Application(nullptr)
    , m_timer(new QTimer())
    , m_rootSource(rootSource)
{
    registerNumericSetting(QLatin1String(kPosX), 0, tr("App window pos - X"));
    registerNumericSetting(QLatin1String(kPosY), 0, tr("App window pos - Y"));
    registerNumericSetting(QLatin1String(kWidth), 1024, tr("App window size - width"));
    registerNumericSetting(QLatin1String(kHeight), 768, tr("App window size - height"));
    registerStringSetting(QStringLiteral("Video.Common.FullScreenOnMaximize"), QStringLiteral("false"),
                          tr("Fullscree on maximize"));
    registerStringSetting(QStringLiteral("Video.Common.RecvDataInTray"), QStringLiteral("true"),
                          tr("Recieve data in tray mode"));
    registerSetting<ByteArrayConfigParam>(ConfigParam::ByteArray, QStringLiteral("Video.Common.EventType"),
                                          QByteArray(), tr("Event types to alert."));
    registerStringSetting(QLatin1String(kOverAll), QStringLiteral("false"), tr("Over all"));
    registerStringSetting(QStringLiteral("Common.Config.ShowSettings"), QStringLiteral("false"),
                          tr("Show settings window"));

    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QuorVideoApplication::slotTimeout);
}

// The window, the tray icon and the view controllers outlive the shell
// unless a restart released them; the process ends right after.
QuorVideoApplication::~QuorVideoApplication() = default;

QQuickItem *QuorVideoApplication::rootObject() const
{
    return m_view ? m_view->rootObject() : nullptr;
}

void QuorVideoApplication::create()
{
    if (m_view)
        return;
    m_view = new VorlanQuickView();
    m_view->setTitle(QLatin1String(kWindowTitle));
    slotOverAll(isTrue(registeredSetting<StringConfigParam>(QLatin1String(kOverAll))));
    if (!m_configViewController)
        m_configViewController = new ConfigViewController(nullptr);
    if (!m_sessionViewController)
        m_sessionViewController = new SessionViewController(nullptr);

    setDecompressSize();
    registerQmlTypes();
    createViewControllers();
    publishViewControllers();

    logQmlLoadErrors(m_view);
    m_view->setSource(QUrl(m_rootSource));

    connect(m_view, &VorlanQuickView::tryMinimize, this, &QuorVideoApplication::slotTryMinimize);
    connect(m_view, &VorlanQuickView::tryClose, this, &QuorVideoApplication::slotTryClose);
}

void QuorVideoApplication::setDecompressSize()
{
    const QSize available = m_view->screen() ? m_view->screen()->availableSize() : QSize();
    NumericConfigParamPtr width = registerSetting<NumericConfigParam>(
        ConfigParam::Numeric, QLatin1String(kDecompressWidth), 352,
        QCoreApplication::translate("QObject", "Width of decompess image"));
    if (width && available.isValid())
        width->setValue(int(std::floor(available.width() / kDecompressDivisor)));
    NumericConfigParamPtr height = registerSetting<NumericConfigParam>(
        ConfigParam::Numeric, QLatin1String(kDecompressHeight), 288,
        QCoreApplication::translate("QObject", "Height of decompess image"));
    if (height && available.isValid())
        height->setValue(int(std::floor(available.height() / kDecompressDivisor)));
}

// Every QML type of the library, registered once per process.
void QuorVideoApplication::registerQmlTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qmlRegisterType<ChannelViewController>("ChannelType", 1, 0, "ChannelType");
    qmlRegisterType<ConfigViewController>("ViewParamType", 1, 0, "ViewParamType");
    qmlRegisterType<DeviceTypeViewController>("DeviceTypeView", 1, 0, "DeviceTypeView");
    qmlRegisterType<FrameProvider>("FrameProvider", 1, 0, "FrameProvider");
    qmlRegisterType<TimeLineQuickItem>("TimeLineQuickItem", 1, 0, "TimeLineQuickItem");
}

// Makes the view controllers that a restart released; the session and
// connection view controllers are kept for the whole run.
void QuorVideoApplication::createViewControllers()
{
    if (!m_devViewController) {
        m_devViewController = new DeviceViewController();
        m_devViewController->init();
    }
    if (!m_playbackViewController)
        m_playbackViewController = new PlaybackViewController();
    if (!m_channelViewController)
        m_channelViewController = new ChannelViewController();
    if (!m_journalViewController)
        m_journalViewController = new JournalViewController(nullptr);
    if (!m_favoritesViewController)
        m_favoritesViewController = new FavoritesViewController();
    if (!m_connectionViewController)
        m_connectionViewController = new ConnectionViewController(nullptr);

    for (QObject *released : releasedViewControllers()) {
        if (released)
            connect(released, &QObject::destroyed, this, &QuorVideoApplication::slotDestroyed, Qt::UniqueConnection);
    }
    connect(m_journalViewController, &JournalViewController::notifyApplication, this,
            &QuorVideoApplication::slotNotifyApplication, Qt::UniqueConnection);
}

// The view controllers that destroy() releases.
QList<QObject *> QuorVideoApplication::releasedViewControllers() const
{
    return { m_devViewController, m_playbackViewController, m_channelViewController, m_configViewController,
             m_journalViewController, m_favoritesViewController };
}

void QuorVideoApplication::publishViewControllers()
{
    const QList<QPair<const char *, QObject *>> properties = {
        { "ViewControllerDevice", m_devViewController },
        { "ViewControllerPlayback", m_playbackViewController },
        { "ViewControllerChannel", m_channelViewController },
        { "ViewControllerJournal", m_journalViewController },
        { "ViewControllerFavorites", m_favoritesViewController },
        { "ViewControllerConfig", m_configViewController },
        { "ViewControllerSession", m_sessionViewController },
        { "ViewControllerConnection", m_connectionViewController },
    };
    QQmlContext *context = m_view->rootContext();
    for (const auto &property : properties)
        context->setContextProperty(QLatin1String(property.first), property.second);
}

void QuorVideoApplication::init()
{
    // The shell ends the event loop itself on an exit request; a window
    // hidden in the tray, or a message box closed meanwhile, must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    if (QQuickItem *root = rootObject()) {
        connect(root, SIGNAL(restart()), this, SIGNAL(restart()), Qt::UniqueConnection);
        connect(root, SIGNAL(exit()), this, SIGNAL(exit()), Qt::UniqueConnection);
        connect(root, SIGNAL(logout()), this, SIGNAL(logout()), Qt::UniqueConnection);
        connect(root, SIGNAL(maximize()), this, SLOT(slotMaximize()), Qt::UniqueConnection);
        connect(root, SIGNAL(minimize()), this, SLOT(slotMinimize()), Qt::UniqueConnection);
        connect(root, SIGNAL(overAll(bool)), this, SLOT(slotOverAll(bool)), Qt::UniqueConnection);
        root->setProperty("initedStatus", true);
        root->setProperty("inited", true);
    }

    if (isTrue(registerStringSetting(QLatin1String(kShowInTray), QStringLiteral("true"), tr("Show in tray")))
        && !m_sysTray) {
        m_sysTray = new QSystemTrayIcon();
        m_sysTray->setIcon(QIcon(QLatin1String(kTrayIcon)));
        m_sysTray->show();
        connect(m_sysTray, &QSystemTrayIcon::activated, this, &QuorVideoApplication::slotSysTrayActivated);
        connect(m_sysTray, &QSystemTrayIcon::messageClicked, this, &QuorVideoApplication::slotMessageClicked);
    }
}

QRect QuorVideoApplication::visibleGeometry(const QRect &stored, const QList<QRect> &areas, const QRect &primary)
{
    QRect area;
    for (const QRect &candidate : areas) {
        if (candidate.intersects(stored)) {
            area = candidate;
            break;
        }
    }
    QRect result = stored;
    if (area.isNull()) {
        area = primary;
        result.moveTopLeft(primary.topLeft());
    }
    if (area.isValid())
        result.setSize(stored.size().boundedTo(area.size()));
    return result;
}

QRect QuorVideoApplication::centredGeometry(const QSize &size, const QRect &area)
{
    QRect result(QPoint(), area.isValid() ? size.boundedTo(area.size()) : size);
    result.moveCenter(area.center());
    return result;
}

void QuorVideoApplication::show()
{
    if (!m_view)
        return;
    const QRect stored(numericValue(kPosX), numericValue(kPosY), numericValue(kWidth), numericValue(kHeight));
    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect primaryArea = primary ? primary->availableGeometry() : QRect();
    QRect geometry;
    if (isStored(kPosX) && isStored(kPosY)) {
        QList<QRect> areas;
        for (QScreen *screen : QGuiApplication::screens())
            areas << screen->availableGeometry();
        geometry = visibleGeometry(stored, areas, primaryArea);
        if (geometry != stored)
            qWarning() << "Stored window geometry" << stored << "lies off the screens; shown at" << geometry;
    } else {
        // The first start: at the corner of the screen a window manager
        // would put the title bar above it, out of reach.
        geometry = centredGeometry(stored.size(), primaryArea);
    }
    m_view->setGeometry(geometry);
    m_view->showNormal();
}

void QuorVideoApplication::hide()
{
    if (m_view)
        m_view->hide();
}

void QuorVideoApplication::reset(QString reason)
{
    if (QQuickItem *root = rootObject()) {
        root->setProperty("reset", true);
        root->setProperty("resetReason", reason);
    }
}

void QuorVideoApplication::save()
{
}

void QuorVideoApplication::destroy()
{
    if (m_view) {
        m_view->setSource(QUrl());
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
    if (m_journalViewController)
        m_journalViewController->stop();
    const QList<QObject *> released = releasedViewControllers();
    for (QObject *controller : released) {
        if (controller)
            controller->deleteLater();
    }
    removeTrayIcon();
    // Nothing left to wait for: the user interface is gone already.
    if (std::all_of(released.cbegin(), released.cend(), [](QObject *controller) { return !controller; }))
        QMetaObject::invokeMethod(this, &QuorVideoApplication::emitDestroyed, Qt::QueuedConnection);
}

void QuorVideoApplication::slotDestroyed(QObject *object)
{
    if (object == m_devViewController)
        m_devViewController = nullptr;
    if (object == m_playbackViewController)
        m_playbackViewController = nullptr;
    if (object == m_channelViewController)
        m_channelViewController = nullptr;
    if (object == m_configViewController)
        m_configViewController = nullptr;
    if (object == m_journalViewController)
        m_journalViewController = nullptr;
    if (object == m_favoritesViewController)
        m_favoritesViewController = nullptr;
    const QList<QObject *> remaining = releasedViewControllers();
    if (std::all_of(remaining.cbegin(), remaining.cend(), [](QObject *controller) { return !controller; }))
        emitDestroyed();
}

void QuorVideoApplication::emitDestroyed()
{
    emit destroyed();
}

void QuorVideoApplication::savePosition()
{
    if (!m_view)
        return;
    setNumericValue(kPosX, m_view->position().x());
    setNumericValue(kPosY, m_view->position().y());
    setNumericValue(kWidth, m_view->width());
    setNumericValue(kHeight, m_view->height());
}

void QuorVideoApplication::removeTrayIcon()
{
    if (!m_sysTray)
        return;
    m_sysTray->hide();
    m_sysTray->deleteLater();
    m_sysTray = nullptr;
}

void QuorVideoApplication::slotTryClose()
{
    // A document that did not load cannot veto: the close counts as confirmed.
    bool confirmed = true;
    if (QQuickItem *root = rootObject()) {
        root->setProperty("exit", true);
        confirmed = root->property("exit").toBool();
    }
    if (confirmed) {
        removeTrayIcon();
        savePosition();
        emit exit();
    }
    Configuration::instance()->save();
}

// Hidden, the window comes back only through the tray icon: without a tray
// that shows the icon it stays minimised, in reach of the task list.
void QuorVideoApplication::slotTryMinimize()
{
    if (m_view && m_sysTray && m_sysTray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
        m_view->hide();
}

void QuorVideoApplication::repaintOnActivation()
{
    connect(m_view, &QWindow::activeChanged, m_view, &QQuickWindow::update, Qt::UniqueConnection);
}

void QuorVideoApplication::slotMaximize()
{
    if (!m_view)
        return;
    m_appInFullScreen = m_view->windowState() == Qt::WindowMaximized;
    qWarning() << "SAVE" << m_appInFullScreen << m_view->size();
    repaintOnActivation();
    m_view->setWindowState(Qt::WindowFullScreen);
}

void QuorVideoApplication::slotMinimize()
{
    if (!m_view)
        return;
    repaintOnActivation();
    m_view->setWindowState(Qt::WindowNoState);
    if (m_appInFullScreen) {
        qWarning() << "RESTORE FULL SCREEN" << m_view->size();
        m_view->setWindowState(Qt::WindowMaximized);
    }
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
}

void QuorVideoApplication::slotOverAll(bool on)
{
    if (m_view)
        m_view->setFlag(Qt::WindowStaysOnTopHint, on);
}

// Shows the window again from the tray; a window hidden while minimised
// comes back in its state from before.
void QuorVideoApplication::showWindow()
{
    if (!m_view)
        return;
    m_view->setWindowStates(m_view->windowStates() & ~Qt::WindowMinimized);
    m_view->show();
    // The window lists them: a later balloon starts its count anew.
    m_trayWarnings.clear();
}

void QuorVideoApplication::slotSysTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        // The menu built before may still be showing or closing: release it
        // from the event loop.
        if (m_contextMenu)
            m_contextMenu->deleteLater();
        m_contextMenu = new QMenu();
        connect(m_contextMenu->addAction(tr("Exit")), &QAction::triggered, this, &QuorVideoApplication::slotExit);
        // At the cursor, kept on the screen: the tray often lies in a corner.
        m_contextMenu->popup(QCursor::pos());
        break;
    case QSystemTrayIcon::Trigger:
        showWindow();
        break;
    default:
        break;
    }
}

void QuorVideoApplication::slotExit(bool checked)
{
    Q_UNUSED(checked)
    if (m_contextMenu) {
        m_contextMenu->hide();
        m_contextMenu->deleteLater();
        m_contextMenu = nullptr;
    }
    savePosition();
    emit exit();
}

void QuorVideoApplication::slotMessageClicked()
{
    showWindow();
}

void QuorVideoApplication::slotNotifyApplication()
{
    // While the window is shown the notifications wait for the QML.
    if (!m_view || m_view->isVisible() || !m_journalViewController)
        return;
    const QVariantList notifications = m_journalViewController->newNotifications();
    if (!m_sysTray)
        return;
    if (notifications.isEmpty())
        return;
    for (const QVariant &entry : notifications) {
        const QVariantMap map = entry.toMap();
        TrayWarnings::Warning warning;
        warning.serverId = map.value(QLatin1String(JournalViewController::keyServerId)).toInt();
        if (const MediaServerPtr server = VideoApplication::instance()->server(warning.serverId))
            warning.serverTitle = server->title();
        warning.type = map.value(QLatin1String(kNotificationType)).toString();
        warning.time = QDateTime::fromString(map.value(QLatin1String(kNotificationDate)).toString(), Qt::ISODate);
        warning.text = map.value(QLatin1String(kNotificationText)).toString();
        m_trayWarnings.add(warning);
    }
    // A balloon replaces the one before at once: one balloon tells of all
    // that came together, and of those it replaces. Once more than one
    // server is open, it names the servers.
    const bool severalServers = VideoApplication::instance()->activeServers().size() > 1;
    showTrayMessage(m_trayWarnings.title(severalServers), m_trayWarnings.text(severalServers));
    m_trayWarnings.shown(kNotificationMs);
}

void QuorVideoApplication::showTrayMessage(const QString &title, const QString &text)
{
    if (m_sysTray)
        m_sysTray->showMessage(title, text, QIcon(QLatin1String(kTrayIcon)), kNotificationMs);
}

void QuorVideoApplication::slotWarnings(QList<QQmlError> warnings)
{
    QString text;
    for (const QQmlError &warning : warnings)
        text += warning.toString() + QLatin1Char('\n');
    QMessageBox::warning(nullptr, tr("Warning!"), text, QMessageBox::Ok);
}

void QuorVideoApplication::slotTimeout()
{
}

void QuorVideoApplication::slotJournalPullAppended(bool ok)
{
    Q_UNUSED(ok)
}
