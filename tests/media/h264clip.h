#ifndef H264CLIP_H
#define H264CLIP_H

#include <QByteArray>
#include <QList>
#include <QString>

// An H.264 test stream made by Debian's ffmpeg (25 fps, no B-frames, Annex B)
// and cut into access units, one per list entry, as the media server sends
// them. Clips are cached by their parameters in `cacheDir`.
class H264Clip
{
public:
    struct Params
    {
        int width = 352;
        int height = 288;
        int frames = 50;
        int gop = 25;
        QString pattern = QStringLiteral("testsrc2");
    };

    bool make(const Params &params, const QString &cacheDir);
    QList<QByteArray> accessUnits() const { return m_units; }
    QByteArray stream() const { return m_stream; }
    QString errorString() const { return m_errorString; }
    QString fileName() const { return m_fileName; }

    // Cuts an Annex B byte stream into access units with libavcodec's parser.
    static QList<QByteArray> split(const QByteArray &stream);
    static QString defaultCacheDir();

private:
    QList<QByteArray> m_units;
    QByteArray m_stream;
    QString m_errorString;
    QString m_fileName;
};

#endif // H264CLIP_H
