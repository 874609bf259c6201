#include "channelcontroller.h"

#include "decompresscontroller.h"
#include "mediaserver.h"
#include "recvdatathread.h"
#include "soundchannel.h"
#include "videoapplication.h"
#include "videochannel.h"

#include "core/common/configuration.h"

namespace {
const int DefaultThreadCount = 2;
}

ChannelController::ChannelController(int serverId)
    : AbstractController(serverId, nullptr)
{
    const NumericConfigParamPtr countParam = Configuration::instance()->createNumericParam(
        QStringLiteral("Core.Recv.Thread.Count"), DefaultThreadCount, tr("Thread count to receive data from socket"),
        tr("int"), true);
    const int count = threadCount(countParam, DefaultThreadCount);
    for (int i = 0; i < count; ++i) {
        RecvDataThread *thread = new RecvDataThread();
        connect(thread, &RecvDataThread::dataRecv, this, &ChannelController::slotDataRecv, Qt::QueuedConnection);
        connect(thread, &RecvDataThread::dataError, this, &ChannelController::slotDataError, Qt::QueuedConnection);
        m_threadList.append(thread);
    }
}

ChannelController::~ChannelController()
{
    clear();
    qDeleteAll(m_threadList);
}

void ChannelController::init()
{
    for (RecvDataThread *thread : qAsConst(m_threadList)) {
        thread->go();
        thread->start(QThread::InheritPriority);
    }
    sendInited(true);
}

void ChannelController::clear()
{
    for (RecvDataThread *thread : qAsConst(m_threadList))
        thread->stop();
    m_channelsMap.clear();
    m_channels.clear();
    m_channelsKeyMap.clear();
}

int ChannelController::createChannel(const QString &deviceId, Channel::DeviceType devType,
                                     Channel::Translation translation)
{
    const ChannelPtr existing = m_channelsKeyMap.value(deviceId);
    if (existing)
        return existing->id();
    ChannelPtr channel;
    if (devType == Channel::Micro)
        channel.reset(new SoundChannel(serverId(), deviceId, translation));
    else
        channel.reset(new VideoChannel(serverId(), deviceId, translation));
    connect(channel.data(), &Channel::finished, this, &ChannelController::slotChannelDataRecv);
    connect(channel.data(), &Channel::opened, this, &ChannelController::slotChannelOpened);
    connect(channel.data(), &Channel::channelError, this, &ChannelController::slotChannelError);
    m_channels.append(channel);
    m_channelsMap.insert(channel->id(), channel);
    m_channelsKeyMap.insert(deviceId, channel);
    return channel->id();
}

void ChannelController::openChannel(int id, bool &needOpen)
{
    const ChannelPtr channel = m_channelsMap.value(id);
    needOpen = channel && !channel->isInited();
    if (needOpen)
        channel->open(false);
}

void ChannelController::closeChannel(int id)
{
    const ChannelPtr channel = m_channelsMap.value(id);
    if (!channel)
        return;
    const QString deviceId = channel->deviceId();
    channel->close();
    m_channelsMap.remove(id);
    m_channels.removeAll(channel);
    m_channelsKeyMap.remove(deviceId);
    for (RecvDataThread *thread : qAsConst(m_threadList))
        thread->forgetChannel(deviceId);
    const MediaServerPtr server = VideoApplication::instance()->server(serverId());
    if (server)
        server->decompressController()->clearDeviceData(deviceId);
    emit channelClosed(id, deviceId, true);
}

ChannelPtr ChannelController::channel(int channelId) const
{
    return m_channelsMap.value(channelId);
}

ChannelPtr ChannelController::channel(const QString &deviceId) const
{
    return m_channelsKeyMap.value(deviceId);
}

QString ChannelController::errorString(int channelId) const
{
    const ChannelPtr channel = m_channelsMap.value(channelId);
    return channel ? channel->errorString() : QString();
}

void ChannelController::disconnect()
{
    for (const ChannelPtr &channel : qAsConst(m_channels))
        emit channelError(channel->id());
}

void ChannelController::reconnect()
{
    for (const ChannelPtr &channel : qAsConst(m_channels))
        channel->reconnectSocket();
}

RecvDataThread *ChannelController::threadFor(const QString &deviceId) const
{
    RecvDataThread *chosen = nullptr;
    int fewest = 0;
    for (RecvDataThread *thread : m_threadList) {
        if (thread->containsChannel(deviceId))
            return thread;
    }
    for (RecvDataThread *thread : m_threadList) {
        const int count = thread->channelCount();
        if (!chosen || count < fewest) {
            chosen = thread;
            fewest = count;
        }
    }
    return chosen;
}

void ChannelController::slotChannelDataRecv()
{
    Channel *channel = qobject_cast<Channel *>(sender());
    if (!channel)
        return;
    RecvDataThread *thread = threadFor(channel->deviceId());
    const QByteArray bytes = channel->data();
    if (thread && !bytes.isEmpty())
        thread->push(channel->deviceId(), bytes);
}

void ChannelController::slotChannelOpened(bool ok)
{
    Channel *channel = qobject_cast<Channel *>(sender());
    if (channel)
        emit channelOpened(channel->id(), ok);
}

void ChannelController::slotChannelError(int id)
{
    Q_UNUSED(id)
    Channel *channel = qobject_cast<Channel *>(sender());
    if (!channel)
        return;
    for (RecvDataThread *thread : qAsConst(m_threadList))
        thread->clearChannel(channel->deviceId());
    emit channelError(channel->id());
}

void ChannelController::slotTimeout()
{
}

void ChannelController::slotDataRecv(QString deviceId, QVariantMap customData, QByteArray data)
{
    const ChannelPtr channel = m_channelsKeyMap.value(deviceId);
    if (channel)
        channel->append(data, customData);
}

void ChannelController::slotDataError(QString deviceId, QString reason)
{
    const ChannelPtr channel = m_channelsKeyMap.value(deviceId);
    if (channel)
        channel->failStream(reason);
}
