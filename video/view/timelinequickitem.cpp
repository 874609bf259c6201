#include "timelinequickitem.h"

#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/videoapplication.h"

#include <QPainter>

TimeLineQuickItem::TimeLineQuickItem()
    : QQuickPaintedItem(nullptr)
{
}

void TimeLineQuickItem::setDeviceId(const QString &id)
{
    if (id == m_deviceId)
        return;
    m_deviceId = id;
    emit deviceIdChanged(id);
}

void TimeLineQuickItem::setServerId(int id)
{
    if (id == m_serverId)
        return;
    m_serverId = id;
    watchServer();
    emit serverIdChanged(id);
}

void TimeLineQuickItem::watchServer()
{
    disconnect(m_lineConnection);
    const MediaServerPtr server = VideoApplication::instance()->server(m_serverId);
    // Stored by the renderer threads: the call comes queued to this thread.
    if (server)
        m_lineConnection = connect(server->playbackController(), &PlaybackController::lineChanged, this,
                                   &TimeLineQuickItem::slotLineChanged);
}

void TimeLineQuickItem::slotLineChanged(const QString &recordId)
{
    if (recordId == m_deviceId)
        updatePixmap();
}

void TimeLineQuickItem::updatePixmap()
{
    const MediaServerPtr server = VideoApplication::instance()->server(m_serverId);
    if (!server)
        return;
    m_pixmap = QPixmap::fromImage(server->playbackController()->line(m_deviceId));
    m_scaled = QPixmap();
    if (!m_pixmap.isNull())
        update();
}

void TimeLineQuickItem::paint(QPainter *painter)
{
    if (m_pixmap.isNull())
        return;
    const QSize size { int(width()), int(height()) };
    if (m_scaled.size() != size)
        m_scaled = m_pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter->drawPixmap(0, 0, m_scaled);
}
