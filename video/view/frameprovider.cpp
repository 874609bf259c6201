#include "frameprovider.h"

#include "decodedframebuffer.h"

#include "core/common/configuration.h"
#include "video/core/decompresscontroller.h"
#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char PathKey[] = "Video.Snapshot.Path";
const char FormatKey[] = "Video.Snapshot.Format";
const char QualityKey[] = "Video.Snapshot.Quality";
const char DefaultFormat[] = "bmp";

QVariant setting(const char *key)
{
    return Configuration::instance()->getParam(QLatin1String(key))->valueAsVariant();
}

// The file suffix of snapshots: one of the three image formats. Anything
// else could steer the file name elsewhere, so it falls back to bmp.
QString snapshotFormat()
{
    const QString format = setting(FormatKey).toString();
    static const QStringList known {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png")};
    if (known.contains(format))
        return format;
    qWarning() << "unknown snapshot format" << format << "- using" << DefaultFormat;
    return QLatin1String(DefaultFormat);
}

} // namespace

FrameProvider::FrameProvider(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(FrameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &FrameProvider::slotTimeout);
    Configuration *config = Configuration::instance();
    config->createStringParam(QLatin1String(PathKey),
                              QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                              tr("Snapshot path"), tr("Absolute directory path"), true);
    config->createStringParam(QLatin1String(FormatKey), QLatin1String(DefaultFormat), tr("Snapshot format"),
                              tr("Available values: bmp, jpg, png"), true);
    config->createNumericParam(QLatin1String(QualityKey), 90, tr("Snapshot quality"), tr("[0..100]"), true);
}

FrameProvider::~FrameProvider() = default;

void FrameProvider::setVideoSurface(QAbstractVideoSurface *surface)
{
    if (m_surface && m_surface != surface && m_surface->isActive())
        m_surface->stop();
    m_surface = surface;
    if (m_surface && m_format.isValid()) {
        m_format = m_surface->nearestFormat(m_format);
        m_surface->start(m_format);
    }
}

void FrameProvider::start()
{
    if (m_surface && m_format.isValid())
        m_surface->start(m_format);
    m_timer.start();
}

void FrameProvider::stop()
{
    m_timer.stop();
    m_deviceId.clear();
    if (m_surface)
        m_surface->stop();
}

void FrameProvider::slotTimeout()
{
    takeFrame();
}

void FrameProvider::takeFrame()
{
    const MediaServerPtr server = VideoApplication::instance()->server(m_serverId);
    if (!server)
        return;
    const DecompressedData frame = server->decompressController()->image(m_deviceId, true);
    if (frame.data.isEmpty())
        return;
    // The buffer hands out its last frame again while no newer one came: the
    // frame made for it is presented again as it is.
    if (frame.data.constData() != m_dd.data.constData() || !m_frame.isValid()) {
        m_frame = QVideoFrame(new DecodedFrameBuffer(frame), frame.image.size(), QVideoFrame::Format_RGB32);
        m_dd = frame;
    }
    present(m_frame, frame.image.size());
}

void FrameProvider::showImage(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    present(QVideoFrame(rgb), rgb.size());
}

void FrameProvider::adjustFormat(const QSize &size)
{
    const QVideoSurfaceFormat format(size, QVideoFrame::Format_RGB32, QAbstractVideoBuffer::NoHandle);
    if (!format.isValid() || format == m_format)
        return;
    m_format = m_surface->nearestFormat(format);
    m_surface->start(m_format);
}

void FrameProvider::present(const QVideoFrame &frame, const QSize &size)
{
    if (!m_surface)
        return;
    adjustFormat(size);
    if (!frame.isValid()) {
        qWarning() << "NOT VALID!";
        return;
    }
    if (!m_surface->present(frame))
        qWarning() << "surface refused the frame:" << m_surface->error();
}

QString FrameProvider::snapshotFileName() const
{
    const StringConfigParamPtr pathParam =
        Configuration::instance()->getParam(QLatin1String(PathKey)).dynamicCast<StringConfigParam>();
    QString folder = setting(PathKey).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = pathParam ? pathParam->defaultValue()
                           : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString base = folder + QLatin1Char('/')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss-zzz"));
    const QString suffix = QLatin1Char('.') + snapshotFormat();
    // Two snapshots within one millisecond must not share a file.
    QString name = base + suffix;
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('_') + QString::number(n) + suffix;
    return name;
}

void FrameProvider::snapshot()
{
    m_lastSnapshot.clear();
    const QString name = snapshotFileName();
    if (m_dd.image.isNull()) {
        qWarning() << "image is null!";
        return;
    }
    if (!m_dd.image.save(name, nullptr, setting(QualityKey).toInt())) {
        qWarning() << "cant save image!" << name;
        return;
    }
    m_lastSnapshot = name;
}
