#include "channelviewcontroller.h"

#include "video/core/channelcontroller.h"
#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"

namespace {

bool toChannelKind(ChannelViewController::ChannelType type, Channel::DeviceType *kind)
{
    switch (type) {
    case ChannelViewController::TypeCamera:
        *kind = Channel::Camera;
        return true;
    case ChannelViewController::TypeMicro:
        *kind = Channel::Micro;
        return true;
    }
    return false;
}

bool toTranslation(ChannelViewController::ChannelTranslation translation, Channel::Translation *result)
{
    switch (translation) {
    case ChannelViewController::TranslationLive:
        *result = Channel::Live;
        return true;
    case ChannelViewController::TranslationArchive:
        *result = Channel::Archive;
        return true;
    }
    return false;
}

} // namespace

ChannelViewController::ChannelViewController()
    : QObject(nullptr)
{
    for (const MediaServerPtr &server : VideoApplication::instance()->servers())
        connectServer(server->id());
    connect(this, &ChannelViewController::channelOpenedPrivate, this, &ChannelViewController::channelOpened,
            Qt::QueuedConnection);
    connect(VideoApplication::instance(), &VideoApplication::serverAdded, this,
            &ChannelViewController::slotServerAdded);
}

void ChannelViewController::connectServer(int id)
{
    const MediaServerPtr server = VideoApplication::instance()->server(id);
    if (!server)
        return;
    ChannelController *channels = server->channelController();
    connect(channels, &ChannelController::channelOpened, this, &ChannelViewController::slotChannelOpened,
            Qt::QueuedConnection);
    connect(channels, &ChannelController::channelClosed, this, &ChannelViewController::channelClosed,
            Qt::QueuedConnection);
    connect(channels, &ChannelController::channelError, this, &ChannelViewController::channelError,
            Qt::QueuedConnection);
}

void ChannelViewController::slotServerAdded(int id)
{
    connectServer(id);
}

int ChannelViewController::open(QString deviceId, ChannelViewController::ChannelType channelType,
                                ChannelViewController::ChannelTranslation channelTranslation, int serverId)
{
    Channel::DeviceType kind;
    Channel::Translation translation;
    if (!toChannelKind(channelType, &kind) || !toTranslation(channelTranslation, &translation))
        return -1;
    const MediaServerPtr server = VideoApplication::instance()->server(serverId);
    if (!server)
        return -1;
    ChannelController *channels = server->channelController();
    const int id = channels->createChannel(deviceId, kind, translation);
    bool needOpen = false;
    channels->openChannel(id, needOpen);
    m_openChannels[id] = m_openChannels.value(id) + 1;
    if (!needOpen)
        emit channelOpenedPrivate(id, true);
    return id;
}

void ChannelViewController::close(int channelId, int serverId)
{
    if (channelId == -1)
        return;
    // A close() that no open() matches must not push the count below zero:
    // the channel could then never reach zero again and would stay open on
    // the server for good.
    const int held = m_openChannels.value(channelId);
    m_openChannels[channelId] = qMax(0, held - 1);
    if (held != 1)
        return;
    const MediaServerPtr server = VideoApplication::instance()->server(serverId);
    if (server)
        server->channelController()->closeChannel(channelId);
}

int ChannelViewController::getChannelIdByDevice(QString deviceId)
{
    for (const MediaServerPtr &server : VideoApplication::instance()->servers()) {
        const ChannelPtr channel = server->channelController()->channel(deviceId);
        if (channel)
            return channel->id();
    }
    return -1;
}

QString ChannelViewController::getDeviceIdByChannel(int channelId)
{
    for (const MediaServerPtr &server : VideoApplication::instance()->servers()) {
        const ChannelPtr channel = server->channelController()->channel(channelId);
        if (channel)
            return channel->deviceId();
    }
    return QString();
}

QString ChannelViewController::errorString(int channelId, int serverId)
{
    const MediaServerPtr server = VideoApplication::instance()->server(serverId);
    return server ? server->channelController()->errorString(channelId) : QString();
}

bool ChannelViewController::isStreaming(int channelId, int serverId)
{
    const MediaServerPtr server = VideoApplication::instance()->server(serverId);
    const ChannelPtr channel = server ? server->channelController()->channel(channelId) : ChannelPtr();
    return channel && channel->isStreaming();
}

bool ChannelViewController::isOpen(QString deviceId)
{
    const int id = getChannelIdByDevice(deviceId);
    return id != -1 && m_openChannels.value(id) > 0;
}

void ChannelViewController::slotChannelOpened(int channelId, bool ok)
{
    emit channelOpenedPrivate(channelId, ok);
}
