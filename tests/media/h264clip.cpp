#include "h264clip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

extern "C" {
#include <libavcodec/avcodec.h>
}

QString H264Clip::defaultCacheDir()
{
    const QString fromEnv = qEnvironmentVariable("ZYN_CLIP_CACHE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/zyn-clips");
}

bool H264Clip::make(const Params &params, const QString &cacheDir)
{
    QDir().mkpath(cacheDir);
    m_fileName = QStringLiteral("%1/%2_%3x%4_%5f_g%6.h264")
                     .arg(cacheDir, params.pattern)
                     .arg(params.width)
                     .arg(params.height)
                     .arg(params.frames)
                     .arg(params.gop);
    if (!QFileInfo::exists(m_fileName)) {
        const QString partial = m_fileName + QStringLiteral(".part");
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"),
                      QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("%1=size=%2x%3:rate=25").arg(params.pattern).arg(params.width).arg(params.height),
                      QStringLiteral("-frames:v"), QString::number(params.frames), QStringLiteral("-c:v"),
                      QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                      QStringLiteral("-tune"), QStringLiteral("zerolatency"), QStringLiteral("-bf"),
                      QStringLiteral("0"), QStringLiteral("-g"), QString::number(params.gop),
                      QStringLiteral("-keyint_min"), QString::number(params.gop), QStringLiteral("-sc_threshold"),
                      QStringLiteral("0"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                      QStringLiteral("-f"), QStringLiteral("h264"), partial});
        if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
            m_errorString = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.readAll());
            QFile::remove(partial);
            return false;
        }
        QFile::remove(m_fileName);
        if (!QFile::rename(partial, m_fileName)) {
            m_errorString = QStringLiteral("cannot store ") + m_fileName;
            return false;
        }
    }
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorString = file.errorString();
        return false;
    }
    m_stream = file.readAll();
    m_units = split(m_stream);
    if (m_units.size() != params.frames) {
        m_errorString = QStringLiteral("%1 access units instead of %2").arg(m_units.size()).arg(params.frames);
        return false;
    }
    return true;
}

QList<QByteArray> H264Clip::split(const QByteArray &stream)
{
    QList<QByteArray> units;
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecParserContext *parser = av_parser_init(AV_CODEC_ID_H264);
    AVCodecContext *context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!parser || !context) {
        av_parser_close(parser);
        avcodec_free_context(&context);
        return units;
    }
    QByteArray padded = stream;
    padded.append(QByteArray(AV_INPUT_BUFFER_PADDING_SIZE, '\0'));
    const uint8_t *data = reinterpret_cast<const uint8_t *>(padded.constData());
    int left = stream.size();
    bool flushing = false;
    for (;;) {
        flushing = left <= 0;
        uint8_t *out = nullptr;
        int outSize = 0;
        const int used = av_parser_parse2(parser, context, &out, &outSize, left > 0 ? data : nullptr, left,
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0)
            break;
        data += used;
        left -= used;
        if (outSize > 0)
            units.append(QByteArray(reinterpret_cast<const char *>(out), outSize));
        if (flushing && outSize == 0)
            break;
    }
    av_parser_close(parser);
    avcodec_free_context(&context);
    return units;
}
