#ifndef TIMELINEQUICKITEM_H
#define TIMELINEQUICKITEM_H

#include "video/core/video_global.h"

#include <QDateTime>
#include <QPixmap>
#include <QQuickPaintedItem>
#include <QString>

// Shows the recording picture of one archived source, stretched over the
// item. The picture is fetched by updatePixmap() on the GUI thread, which
// the item also calls itself whenever its source's picture is stored anew:
// each strip shows its picture as soon as it is painted.
//
// Once QML gives the time window the strip stands for, only a picture
// painted for that window is shown; until one is stored the item draws
// nothing and is `pending`, so that a picture of the window before never
// reads as this one's recordings.
class ZYNVIDEO_EXPORT TimeLineQuickItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString deviceId READ getDeviceId WRITE setDeviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(int serverId READ getServerId WRITE setServerId NOTIFY serverIdChanged)
    Q_PROPERTY(QDateTime windowStart READ windowStart WRITE setWindowStart NOTIFY windowStartChanged)
    Q_PROPERTY(QDateTime windowEnd READ windowEnd WRITE setWindowEnd NOTIFY windowEndChanged)
    Q_PROPERTY(bool pending READ isPending NOTIFY pendingChanged)
public:
    TimeLineQuickItem();

    QString getDeviceId() const { return m_deviceId; }
    int getServerId() const { return m_serverId; }
    void setDeviceId(const QString &id);
    void setServerId(int id);
    QDateTime windowStart() const { return m_windowStart; }
    QDateTime windowEnd() const { return m_windowEnd; }
    void setWindowStart(const QDateTime &start);
    void setWindowEnd(const QDateTime &end);
    // A window is given and no picture of it is stored yet.
    bool isPending() const { return m_pending; }

    void paint(QPainter *painter) override;

public slots:
    void updatePixmap();

signals:
    void deviceIdChanged(QString deviceId);
    void serverIdChanged(int serverId);
    void windowStartChanged(QDateTime windowStart);
    void windowEndChanged(QDateTime windowEnd);
    void pendingChanged(bool pending);

private slots:
    void slotLineChanged(const QString &recordId);

private:
    void watchServer();
    // Whether the stored picture is shown; repaints when that changes.
    void updatePending();

    QString m_deviceId;
    int m_serverId = -1;
    // The picture as stored, never scaled: every paint scales from it, so
    // resizing the item again and again does not blur the strip.
    QPixmap m_pixmap;
    QPixmap m_scaled;
    // The window the picture was painted for, and the one the strip shows.
    QDateTime m_pictureStart;
    QDateTime m_pictureEnd;
    QDateTime m_windowStart;
    QDateTime m_windowEnd;
    bool m_pending = false;
    QMetaObject::Connection m_lineConnection;
};

#endif // TIMELINEQUICKITEM_H
