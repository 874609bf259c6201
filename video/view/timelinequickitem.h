#ifndef TIMELINEQUICKITEM_H
#define TIMELINEQUICKITEM_H

#include "video/core/video_global.h"

#include <QPixmap>
#include <QQuickPaintedItem>
#include <QString>

// Shows the recording picture of one archived source, stretched over the
// item. The picture is fetched by updatePixmap() on the GUI thread, which
// the item also calls itself whenever its source's picture is stored anew:
// each strip shows its picture as soon as it is painted.
class ZYNVIDEO_EXPORT TimeLineQuickItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString deviceId READ getDeviceId WRITE setDeviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(int serverId READ getServerId WRITE setServerId NOTIFY serverIdChanged)
public:
    TimeLineQuickItem();

    QString getDeviceId() const { return m_deviceId; }
    int getServerId() const { return m_serverId; }
    void setDeviceId(const QString &id);
    void setServerId(int id);

    void paint(QPainter *painter) override;

public slots:
    void updatePixmap();

signals:
    void deviceIdChanged(QString deviceId);
    void serverIdChanged(int serverId);

private slots:
    void slotLineChanged(const QString &recordId);

private:
    void watchServer();

    QString m_deviceId;
    int m_serverId = -1;
    // The picture as stored, never scaled: every paint scales from it, so
    // resizing the item again and again does not blur the strip.
    QPixmap m_pixmap;
    QPixmap m_scaled;
    QMetaObject::Connection m_lineConnection;
};

#endif // TIMELINEQUICKITEM_H
