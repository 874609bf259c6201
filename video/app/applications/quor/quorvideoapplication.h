#ifndef QUORVIDEOAPPLICATION_H
#define QUORVIDEOAPPLICATION_H

#include "video/app/application.h"
#include "video/app/applications/quor/traywarnings.h"

#include <QList>
#include <QQmlError>
#include <QRect>
#include <QSize>
#include <QString>
#include <QSystemTrayIcon>

class QMenu;
class QQuickItem;
class QTimer;
class VorlanQuickView;
class DeviceViewController;
class PlaybackViewController;
class ChannelViewController;
class ConfigViewController;
class JournalViewController;
class FavoritesViewController;
class SessionViewController;
class ConnectionViewController;

// The shell on Qt Quick: the main window with the entry document of the
// desktop resource library, the view controllers published to QML, the
// decoded video size, the window geometry, and the tray icon with its menu
// and journal warnings. The QML may veto the closing of the main window.
class ZYNVIDEO_EXPORT QuorVideoApplication : public Application
{
    Q_OBJECT
public:
    explicit QuorVideoApplication(QString rootSource);
    ~QuorVideoApplication() override;

    VorlanQuickView *view() const { return m_view; }
    QSystemTrayIcon *trayIcon() const { return m_sysTray; }
    QMenu *contextMenu() const { return m_contextMenu; }

    // Where a stored window geometry is shown: a position outside every
    // available screen area moves onto the primary one, and a size larger
    // than the area it lands on shrinks to that area.
    static QRect visibleGeometry(const QRect &stored, const QList<QRect> &areas, const QRect &primary);
    // Where the window opens while no position is stored: in the middle of
    // the area, no larger than it.
    static QRect centredGeometry(const QSize &size, const QRect &area);

public slots:
    void create() override;
    void init() override;
    void destroy() override;
    void show() override;
    void hide() override;
    void reset(QString reason) override;
    void save() override;

    void savePosition();

    void slotTryClose();
    void slotTryMinimize();
    void slotMaximize();
    void slotMinimize();
    void slotOverAll(bool on);
    void slotSysTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void slotMessageClicked();
    void slotExit(bool checked);
    void slotNotifyApplication();
    void slotDestroyed(QObject *object);
    void slotWarnings(QList<QQmlError> warnings);
    void slotTimeout();
    void slotJournalPullAppended(bool ok);

protected:
    // One balloon of the tray icon.
    virtual void showTrayMessage(const QString &title, const QString &text);

private:
    QQuickItem *rootObject() const;
    void registerQmlTypes();
    void createViewControllers();
    QList<QObject *> releasedViewControllers() const;
    void publishViewControllers();
    void emitDestroyed();
    void setDecompressSize();
    void showWindow();
    void removeTrayIcon();
    void repaintOnActivation();

    VorlanQuickView *m_view = nullptr;
    DeviceViewController *m_devViewController = nullptr;
    PlaybackViewController *m_playbackViewController = nullptr;
    ChannelViewController *m_channelViewController = nullptr;
    ConfigViewController *m_configViewController = nullptr;
    JournalViewController *m_journalViewController = nullptr;
    FavoritesViewController *m_favoritesViewController = nullptr;
    SessionViewController *m_sessionViewController = nullptr;
    ConnectionViewController *m_connectionViewController = nullptr;
    QTimer *m_timer = nullptr;
    QSystemTrayIcon *m_sysTray = nullptr;
    QMenu *m_contextMenu = nullptr;
    bool m_appInFullScreen = false;
    QString m_rootSource;
    // What the tray's balloon tells of.
    TrayWarnings m_trayWarnings;
};

#endif // QUORVIDEOAPPLICATION_H
