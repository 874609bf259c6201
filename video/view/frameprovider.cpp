#include "frameprovider.h"

#include "decodedframebuffer.h"

#include "core/common/configuration.h"
#include "core/common/logtext.h"
#include "video/core/decompresscontroller.h"
#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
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
    qWarning().noquote() << "unknown snapshot format" << LogText::preview(format) << "- using" << DefaultFormat;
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

namespace {

bool usableFolder(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

} // namespace

QString FrameProvider::snapshotFolder()
{
    const QString configured = setting(PathKey).toString();
    if (usableFolder(configured))
        return configured;
    // The settings file may hold an empty default for the key, and its
    // default wins over the one registered.
    const StringConfigParamPtr param =
        Configuration::instance()->getParam(QLatin1String(PathKey)).dynamicCast<StringConfigParam>();
    const QString fallback = param ? param->defaultValue() : QString();
    if (usableFolder(fallback))
        return fallback;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // A new home folder has no pictures folder until something makes one.
    // It is made, as the desktop makes its own folders (the umask decides
    // who reads it), only when the setting names no folder of the
    // operator's choice: a chosen folder that is gone, on a disk that is
    // not mounted say, is reported rather than replaced. Only the last
    // part of the path is made.
    const bool chosen = !configured.isEmpty() && configured != fallback
                        && QDir::cleanPath(configured) != QDir::cleanPath(pictures);
    if (!chosen && !pictures.isEmpty() && !QFileInfo::exists(pictures)) {
        if (QDir().mkdir(pictures))
            qInfo().noquote() << "made the pictures folder" << LogText::preview(pictures) << "for snapshots";
        else
            qWarning().noquote() << "could not make the pictures folder" << LogText::preview(pictures);
    }
    return pictures;
}

QString FrameProvider::chosenFolderProblem()
{
    const QString configured = setting(PathKey).toString();
    if (configured.isEmpty() || usableFolder(configured))
        return QString();
    const QString shown = QDir::toNativeSeparators(configured);
    if (!QDir::isAbsolutePath(configured))
        return tr("The snapshot folder \"%1\" is not an absolute path.").arg(shown);
    return tr("The snapshot folder \"%1\" does not exist.").arg(shown);
}

QString FrameProvider::snapshotFileName(const QString &folder) const
{
    const QString base = QDir(folder).filePath(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss-zzz")));
    const QString suffix = QLatin1Char('.') + snapshotFormat();
    // Two snapshots within one millisecond must not share a file.
    QString name = base + suffix;
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('_') + QString::number(n) + suffix;
    return name;
}

void FrameProvider::snapshotFailed(const QString &fileName, const QString &errorString)
{
    m_errorString = errorString;
    emit snapshotSaved(false, fileName, errorString);
}

void FrameProvider::snapshot()
{
    m_lastSnapshot.clear();
    m_errorString.clear();
    if (m_dd.image.isNull()) {
        qWarning() << "image is null!";
        snapshotFailed(QString(), tr("No picture has been shown yet."));
        return;
    }
    const QString folder = snapshotFolder();
    // Asked after the pictures folder was made: a setting that names it is
    // no problem then.
    const QString chosenProblem = chosenFolderProblem();
    if (!usableFolder(folder)) {
        qWarning().noquote() << "cant save image!" << "no snapshot folder:" << LogText::preview(folder);
        // The folder the operator chose is what is missing, whatever the
        // fallback that is missing too.
        const QString missing = chosenProblem.isEmpty()
                ? tr("The snapshot folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder))
                : chosenProblem + QLatin1Char(' ')
                        + tr("The pictures folder \"%1\" does not exist either.").arg(QDir::toNativeSeparators(folder));
        snapshotFailed(QString(), missing);
        return;
    }
    const QString name = snapshotFileName(folder);
    QImageWriter writer(name);
    writer.setQuality(setting(QualityKey).toInt());
    if (!writer.write(m_dd.image)) {
        const QString reason = writer.errorString();
        qWarning().noquote() << "cant save image!" << LogText::preview(name) << LogText::preview(reason);
        // The name was free, so whatever part of the file got written is ours.
        QFile::remove(name);
        snapshotFailed(name, tr("\"%1\" could not be written: %2").arg(QDir::toNativeSeparators(name), reason));
        return;
    }
    m_lastSnapshot = name;
    if (!chosenProblem.isEmpty())
        qWarning().noquote() << "snapshot written into the pictures folder:" << LogText::preview(chosenProblem);
    emit snapshotSaved(true, name, chosenProblem);
}
