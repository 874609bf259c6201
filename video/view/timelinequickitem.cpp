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

void TimeLineQuickItem::setWindowStart(const QDateTime &start)
{
    if (start == m_windowStart)
        return;
    m_windowStart = start;
    emit windowStartChanged(start);
    updatePending();
}

void TimeLineQuickItem::setWindowEnd(const QDateTime &end)
{
    if (end == m_windowEnd)
        return;
    m_windowEnd = end;
    emit windowEndChanged(end);
    updatePending();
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
    const PlaybackController::Line line = server->playbackController()->windowedLine(m_deviceId);
    m_pixmap = QPixmap::fromImage(line.picture);
    m_pictureStart = line.from;
    m_pictureEnd = line.to;
    m_scaled = QPixmap();
    updatePending();
    // Also when the picture is gone: the one painted before must not stay.
    update();
}

void TimeLineQuickItem::updatePending()
{
    const bool windowGiven = m_windowStart.isValid() || m_windowEnd.isValid();
    const bool pending = windowGiven
                         && (m_pixmap.isNull() || m_pictureStart != m_windowStart || m_pictureEnd != m_windowEnd);
    if (pending == m_pending)
        return;
    m_pending = pending;
    update();
    emit pendingChanged(pending);
}

void TimeLineQuickItem::paint(QPainter *painter)
{
    if (m_pixmap.isNull() || m_pending)
        return;
    const QSize size { int(width()), int(height()) };
    if (m_scaled.size() != size)
        m_scaled = m_pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter->drawPixmap(0, 0, m_scaled);
}
