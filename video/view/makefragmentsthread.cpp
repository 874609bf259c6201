#include "makefragmentsthread.h"

#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/videoapplication.h"

#include <QPainter>

namespace {

const int BitmapNothing = 0;
// Colour index of a column by its pair of bits (first, second).
int bitmapColour(bool first, bool second)
{
    if (first && second)
        return 4;
    if (first)
        return 1;
    return second ? 2 : BitmapNothing;
}

} // namespace

MakeFragmentsThread::MakeFragmentsThread(DeviceTypeViewController::DevicesViewMap devMap, QDateTime from,
                                         QDateTime to, QDateTime start, int taskId, int serverId)
    : QThread(nullptr)
    , m_devMap(devMap)
    , m_startDate(start)
    , m_fromDate(from)
    , m_toDate(to)
    , m_presetColors({QColor(0, 0, 0), QColor(234, 70, 60), QColor(115, 139, 199), QColor(215, 100, 0),
                      QColor(116, 160, 85), QColor(186, 183, 106), QColor(239, 225, 186), QColor(255, 249, 117),
                      QColor(255, 190, 100), QColor(141, 188, 142), QColor(209, 25, 71), QColor(255, 120, 166),
                      QColor(188, 138, 197), QColor(130, 84, 186), QColor(21, 145, 171), QColor(141, 211, 211),
                      QColor(150, 94, 46), QColor(162, 162, 162)})
    , m_serverId(serverId)
    , m_taskId(taskId)
{
}

void MakeFragmentsThread::run()
{
    QMap<QString, Record> byId;
    for (const Record &record : qAsConst(m_records))
        byId.insert(record.id, record);
    DeviceTypeViewController::DevicesViewMap result = m_devMap;
    for (auto kind = result.begin(); kind != result.end(); ++kind) {
        for (auto it = kind->begin(); it != kind->end(); ++it) {
            const auto record = byId.constFind(it.key());
            if (record == byId.constEnd())
                continue;
            QString color;
            QVariantMap entry = it->toMap();
            entry.insert(QStringLiteral("fragments"), makeFragments(*record, color));
            entry.insert(QStringLiteral("color"), color);
            *it = entry;
        }
    }
    m_devMap = result;
    m_done.store(true, std::memory_order_release);
}

DeviceTypeViewController::DevicesViewMap MakeFragmentsThread::devMap() const
{
    m_done.load(std::memory_order_acquire);
    return m_devMap;
}

QVariant MakeFragmentsThread::makeFragments(const Record &record, QString &color)
{
    Q_UNUSED(color)
    const QImage image = picture(record);
    const MediaServerPtr server = VideoApplication::instance()->server(m_serverId);
    // The picture starts at the start time and spans the range's length.
    if (server)
        server->playbackController()->setLine(record.id, image, m_startDate,
                                              m_startDate.addMSecs(m_fromDate.msecsTo(m_toDate)));
    return QVariantList();
}

QImage MakeFragmentsThread::picture(const Record &record) const
{
    // Painted as an image: pixmaps belong to the GUI thread.
    QImage image(PictureWidth, PictureHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    if (!record.bitmap.isEmpty())
        paintBitmap(painter, record.bitmap);
    else
        paintFragments(painter, record.fragments);
    return image;
}

void MakeFragmentsThread::paintBitmap(QPainter &painter, const QBitArray &bitmap) const
{
    const int columns = qMin(bitmap.size() / 2, int(PictureWidth));
    for (int c = 0; c < columns; ++c) {
        const int colour = bitmapColour(bitmap.testBit(2 * c), bitmap.testBit(2 * c + 1));
        if (colour != BitmapNothing)
            painter.fillRect(QRect(c, 0, 1, PictureHeight), m_presetColors.at(colour));
    }
}

void MakeFragmentsThread::paintFragments(QPainter &painter, const PlaybackRecord::FragmentList &fragments) const
{
    const qint64 span = m_toDate.toMSecsSinceEpoch() - m_fromDate.toMSecsSinceEpoch();
    // An empty or reversed range has no scale: nothing is drawn.
    if (span <= 0)
        return;
    const double scale = double(PictureWidth) / double(span);
    const qint64 start = m_startDate.toMSecsSinceEpoch();
    for (const PlaybackRecord::Fragment &fragment : fragments) {
        const qint64 begin = fragment.begin.toMSecsSinceEpoch();
        const qint64 end = fragment.end.toMSecsSinceEpoch();
        const int colour = fragment.color >= 1 && fragment.color < m_presetColors.size() ? fragment.color : 0;
        painter.fillRect(QRectF((begin - start) * scale, 0, (end - begin) * scale, PictureHeight),
                         m_presetColors.at(colour));
    }
}
