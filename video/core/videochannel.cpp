#include "videochannel.h"

#include "decompresscontroller.h"
#include "mediaserver.h"
#include "videoapplication.h"

VideoChannel::VideoChannel(int serverId, const QString &deviceId, Channel::Translation translation)
    : Channel(serverId, deviceId, Camera, translation)
{
}

void VideoChannel::setResolution(int width, int height)
{
    m_width = width;
    m_height = height;
}

void VideoChannel::append(const QByteArray &data, const QVariantMap &header)
{
    const MediaServerPtr server = VideoApplication::instance()->server(serverId());
    if (!server)
        return;
    const int width = header.value(QStringLiteral("Width"), 1280).toInt();
    const int height = header.value(QStringLiteral("Height"), 720).toInt();
    server->decompressController()->push(deviceId(), width, height, data, translation() == Live);
}
