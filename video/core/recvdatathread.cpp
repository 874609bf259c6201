#include "recvdatathread.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace {

const int IdleSleepMs = 10;

// A JSON number (or numeric text) as an int; values beyond int are clamped
// so that a hostile header can't overflow a conversion.
int toBoundedInt(const QJsonValue &value, bool *ok = nullptr)
{
    bool valid = false;
    double number = value.toVariant().toDouble(&valid);
    if (ok)
        *ok = valid && std::isfinite(number);
    if (!valid || !std::isfinite(number))
        return 0;
    if (number >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (number <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(number);
}

} // namespace

RecvDataThread::ChannelData::ChannelData(const QString &id, Channel::State state)
    : deviceId(id)
    , state(state)
{
}

void RecvDataThread::ChannelData::addData(const QByteArray &data)
{
    std::lock_guard<std::mutex> lock(m_baGuard);
    if (state == Channel::StateError)
        return; // The stream is being reopened; what still arrives is garbage.
    if (available() == 0) {
        // Nothing waiting: take the chunk as it is, without copying it.
        ba = data;
        m_readPos = 0;
    } else {
        ba.append(data);
    }
    if (available() > MaxBufferedBytes)
        fail(QStringLiteral("more than %1 bytes wait for the parser").arg(MaxBufferedBytes));
}

QPair<QByteArray, QVariantMap> RecvDataThread::ChannelData::getDataBlock()
{
    std::lock_guard<std::mutex> lock(m_baGuard);
    for (;;) {
        switch (state) {
        case Channel::StateReadHeaderSize:
            if (available() < 4)
                return {};
            headerLen = qFromLittleEndian<qint32>(ba.constData() + m_readPos);
            m_readPos += 4;
            if (headerLen <= 0 || headerLen > MaxBlockPartSize) {
                fail(QStringLiteral("bad block header length %1").arg(headerLen));
                return {};
            }
            state = Channel::StateReadHeader;
            break;
        case Channel::StateReadHeader:
            if (available() < headerLen)
                return {};
            readHeader();
            break;
        case Channel::StateReadData: {
            if (available() < dataLen)
                return {};
            if (dataLen == 0) {
                // Nothing to deliver: go straight on with the next block.
                state = Channel::StateReadHeaderSize;
                compact();
                break;
            }
            QByteArray payload = ba.mid(m_readPos, dataLen);
            m_readPos += dataLen;
            compact();
            state = Channel::StateReadHeaderSize;
            return qMakePair(payload, customData);
        }
        case Channel::StateInit:
        case Channel::StateError:
            return {};
        }
    }
}

void RecvDataThread::ChannelData::readHeader()
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(ba.constData() + m_readPos, headerLen),
                                                      &parseError);
    m_readPos += headerLen;
    if (parseError.error != QJsonParseError::NoError) {
        fail(QStringLiteral("block header is not valid JSON: %1").arg(parseError.errorString()));
        return;
    }
    if (!doc.isObject()) {
        fail(QStringLiteral("block header is not a JSON object"));
        return;
    }
    const QJsonObject header = doc.object();
    for (auto it = header.constBegin(); it != header.constEnd(); ++it) {
        const QString &key = it.key();
        if (key == QLatin1String("BitPerSample") || key == QLatin1String("Channels")
            || key == QLatin1String("SamplesPerSec")) {
            customData.insert(key, toBoundedInt(it.value()));
        } else if (key == QLatin1String("Codec")) {
            customData.insert(key, it.value().toVariant().toString());
        } else if (key == QLatin1String("Resolution")) {
            const QJsonObject resolution = it.value().toObject();
            customData.insert(QStringLiteral("Width"), toBoundedInt(resolution.value(QLatin1String("Width"))));
            customData.insert(QStringLiteral("Height"), toBoundedInt(resolution.value(QLatin1String("Height"))));
        }
    }
    const QJsonValue length = header.value(QLatin1String("DataLen"));
    bool valid = true;
    dataLen = length.isUndefined() ? 0 : toBoundedInt(length, &valid);
    if (!valid || dataLen < 0 || dataLen > MaxBlockPartSize) {
        fail(QStringLiteral("bad block payload length %1").arg(length.toVariant().toString()));
        return;
    }
    state = Channel::StateReadData;
}

void RecvDataThread::ChannelData::fail(const QString &reason)
{
    state = Channel::StateError;
    ba.clear();
    m_readPos = 0;
    m_error = reason;
    m_errorPending = true;
}

void RecvDataThread::ChannelData::compact()
{
    if (m_readPos == ba.size()) {
        ba.clear();
        m_readPos = 0;
    } else if (m_readPos > ba.size() / 2) {
        ba.remove(0, m_readPos);
        m_readPos = 0;
    }
}

void RecvDataThread::ChannelData::reset()
{
    std::lock_guard<std::mutex> lock(m_baGuard);
    ba.clear();
    m_readPos = 0;
    state = Channel::StateReadHeaderSize;
    m_errorPending = false;
}

Channel::State RecvDataThread::ChannelData::currentState() const
{
    std::lock_guard<std::mutex> lock(m_baGuard);
    return state;
}

int RecvDataThread::ChannelData::pendingBytes() const
{
    std::lock_guard<std::mutex> lock(m_baGuard);
    return available();
}

QString RecvDataThread::ChannelData::takeError()
{
    std::lock_guard<std::mutex> lock(m_baGuard);
    if (!m_errorPending)
        return QString();
    m_errorPending = false;
    return m_error;
}

RecvDataThread::RecvDataThread()
    : QThread(nullptr)
{
}

RecvDataThread::~RecvDataThread()
{
    stop();
}

void RecvDataThread::go()
{
    m_running = true;
}

void RecvDataThread::waitForLoop()
{
    wait();
    m_loopExited.load(std::memory_order_acquire);
}

void RecvDataThread::stop()
{
    m_running = false;
    waitForLoop();
    std::lock_guard<std::mutex> lock(m_channlesMutex);
    m_channelDataMap.clear();
}

void RecvDataThread::push(const QString &id, const QByteArray &ba)
{
    std::lock_guard<std::mutex> lock(m_channlesMutex);
    ChannelDataPtr &entry = m_channelDataMap[id];
    if (!entry)
        entry = ChannelDataPtr::create(id, Channel::StateReadHeaderSize);
    entry->addData(ba);
}

void RecvDataThread::forgetChannel(const QString &id)
{
    std::lock_guard<std::mutex> lock(m_channlesMutex);
    m_channelDataMap.remove(id);
}

void RecvDataThread::clearChannel(const QString &id)
{
    std::lock_guard<std::mutex> lock(m_channlesMutex);
    const ChannelDataPtr entry = m_channelDataMap.value(id);
    if (entry)
        entry->reset();
}

bool RecvDataThread::containsChannel(const QString &id) const
{
    std::lock_guard<std::mutex> lock(m_channlesMutex);
    return m_channelDataMap.contains(id);
}

int RecvDataThread::channelCount() const
{
    std::lock_guard<std::mutex> lock(m_channlesMutex);
    return m_channelDataMap.size();
}

void RecvDataThread::registerChannel(ChannelPtr channel)
{
    std::lock_guard<std::mutex> lock(m_channlesMutex);
    m_channels.append(channel);
}

void RecvDataThread::unregisterChannel(int id)
{
    std::lock_guard<std::mutex> lock(m_channlesMutex);
    for (int i = 0; i < m_channels.size(); ++i) {
        if (m_channels.at(i)->id() == id) {
            m_channels.removeAt(i);
            return;
        }
    }
}

void RecvDataThread::run()
{
    while (m_running) {
        if (!parsePass())
            QThread::msleep(IdleSleepMs);
    }
    m_loopExited.store(true, std::memory_order_release);
}

bool RecvDataThread::parsePass()
{
    QList<ChannelDataPtr> entries;
    {
        std::lock_guard<std::mutex> lock(m_channlesMutex);
        entries = m_channelDataMap.values();
    }
    bool produced = false;
    for (const ChannelDataPtr &entry : qAsConst(entries)) {
        const QPair<QByteArray, QVariantMap> block = entry->getDataBlock();
        if (!block.first.isEmpty()) {
            produced = true;
            emit dataRecv(entry->deviceId, block.second, block.first);
            continue;
        }
        const QString error = entry->takeError();
        if (!error.isEmpty())
            emit dataError(entry->deviceId, error);
    }
    return produced;
}
