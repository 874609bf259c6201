#ifndef FRAMEPROVIDER_H
#define FRAMEPROVIDER_H

#include "video/core/typedefs_global.h"
#include "video/core/video_global.h"

#include <QAbstractVideoSurface>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>

// Feeds the decoded video of one device of one server to a QML video output
// (through its `videoSurface`) every 40 ms while started, and saves
// snapshots of the last frame it presented. GUI thread.
class ZYNVIDEO_EXPORT FrameProvider : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractVideoSurface *videoSurface READ videoSurface WRITE setVideoSurface)
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId)
    Q_PROPERTY(int serverId READ serverId WRITE setServerId)
public:
    static const int FrameIntervalMs = 40;

    explicit FrameProvider(QObject *parent = nullptr);
    ~FrameProvider() override;

    QAbstractVideoSurface *videoSurface() const { return m_surface; }
    void setVideoSurface(QAbstractVideoSurface *surface);
    QString deviceId() const { return m_deviceId; }
    void setDeviceId(const QString &deviceId) { m_deviceId = deviceId; }
    int serverId() const { return m_serverId; }
    void setServerId(int serverId) { m_serverId = serverId; }

    void showImage(const QImage &image);
    // The last frame presented; the source of snapshots.
    DecompressedData lastFrame() const { return m_dd; }
    // The file the last snapshot() wrote, empty when it wrote none.
    QString lastSnapshot() const { return m_lastSnapshot; }
    // Why the last snapshot() wrote nothing; empty after a saved one.
    QString errorString() const { return m_errorString; }

public slots:
    void start();
    void stop();
    void snapshot();
    void takeFrame();

signals:
    // The outcome of each snapshot(), before it returns: the file written
    // (or the one it tried to write), and why it failed; for a snapshot
    // written into the pictures folder in place of the folder the operator
    // chose, why that folder was not used (empty otherwise).
    void snapshotSaved(bool ok, QString fileName, QString reason);

private slots:
    void slotTimeout();

private:
    void present(const QVideoFrame &frame, const QSize &size);
    // Starts the surface again when the picture size changed.
    void adjustFormat(const QSize &size);
    // The configured folder when it is an existing absolute folder, else
    // the setting's default, else the pictures folder: never the current
    // or the root folder that an empty or relative setting would give. A
    // missing pictures folder is made unless the setting names another.
    static QString snapshotFolder();
    // Why the folder the setting names can't take snapshots; empty when it
    // can or when the setting names none.
    static QString chosenFolderProblem();
    QString snapshotFileName(const QString &folder) const;
    void snapshotFailed(const QString &fileName, const QString &errorString);

    QTimer m_timer;
    DecompressedData m_dd;
    QPointer<QAbstractVideoSurface> m_surface;
    QVideoSurfaceFormat m_format;
    QString m_deviceId;
    int m_serverId = -1;
    // The video frame made for m_dd, presented again while no newer frame
    // comes, so a repeated frame costs no copy and no new buffer.
    QVideoFrame m_frame;
    QString m_lastSnapshot;
    QString m_errorString;
};

#endif // FRAMEPROVIDER_H
