#include "avtools.h"

#include <QDebug>

#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

AVTools::AVTools(int stream_number)
    : m_streamNumber(stream_number)
{
    recreateContext();
}

AVTools::~AVTools()
{
    freeSwsContext();
    freeTargetFrame();
    freeContext();
}

void AVTools::freeContext()
{
    av_frame_free(&m_frame);
    avcodec_free_context(&m_context);
    av_packet_free(&m_avpkt);
}

void AVTools::recreateContext()
{
    freeContext();
    m_avpkt = av_packet_alloc();
    m_codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!m_codec) {
        fprintf(stderr, "Codec not found\n");
    } else {
        m_context = avcodec_alloc_context3(m_codec);
        if (!m_context)
            fprintf(stderr, "Could not allocate video codec context\n");
    }
    if (m_context) {
        // One thread per decoder: the pool spreads devices over threads, and
        // frame threading would add a picture of delay.
        m_context->thread_count = 1;
        m_context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER | AV_CODEC_FLAG_LOW_DELAY;
        m_context->flags2 |= AV_CODEC_FLAG2_FAST;
        if (avcodec_open2(m_context, m_codec, nullptr) < 0) {
            fprintf(stderr, "Could not open codec\n");
            avcodec_free_context(&m_context);
        }
    }
    m_frame = av_frame_alloc();
    if (!m_frame)
        fprintf(stderr, "Could not allocate video frame\n");
    m_lastFrameNumber = -1;
}

void AVTools::freeSwsContext()
{
    sws_freeContext(m_resizeContext);
    m_resizeContext = nullptr;
}

void AVTools::freeTargetFrame()
{
    m_targetWidth = 0;
    m_targetHeight = 0;
    m_num_bytes = 0;
}

bool AVTools::createTargetFrame(int output_w, int output_h)
{
    const int size = av_image_get_buffer_size(AV_PIX_FMT_BGRA, output_w, output_h, 1);
    if (size <= 0)
        return false;
    m_targetWidth = output_w;
    m_targetHeight = output_h;
    m_num_bytes = size;
    return true;
}

bool AVTools::isUsable() const
{
    return m_context && m_frame && m_avpkt;
}

int AVTools::scaledHeight(int targetWidth, int sourceWidth, int sourceHeight)
{
    if (targetWidth < 1 || sourceWidth < 1 || sourceHeight < 1)
        return 0;
    // Single precision on purpose: 1920x1080 at 1066 gives 599, as the
    // stored window layouts expect.
    const float aspect = float(sourceWidth) / float(sourceHeight);
    const float height = std::floor(float(targetWidth) / aspect);
    if (!(height >= 1.0f) || height > float(1 << 16))
        return 0;
    return int(height);
}

bool AVTools::acceptPicture(int number, bool keyFrame)
{
    if (number <= m_lastFrameNumber)
        return false;
    if (number != m_lastFrameNumber + 1)
        m_isWaitingKeyFrame = true;
    if (m_isWaitingKeyFrame) {
        if (!keyFrame)
            return false;
        m_isWaitingKeyFrame = false;
    }
    m_lastFrameNumber = number;
    return true;
}

void AVTools::logFrameError(const QString &message)
{
    // Once per cause, not once per frame at 25 frames a second.
    if (message == m_lastError)
        return;
    m_lastError = message;
    qWarning().noquote() << "decoder" << m_streamNumber << ":" << message;
}

bool AVTools::prepareScaler(const AVFrame *source, int targetWidth)
{
    if (targetWidth < 1) {
        logFrameError(QStringLiteral("output width %1 is below 1, frame dropped").arg(targetWidth));
        return false;
    }
    const int height = scaledHeight(targetWidth, source->width, source->height);
    if (height < 1) {
        logFrameError(QStringLiteral("no output size for a %1x%2 picture at width %3, frame dropped")
                          .arg(source->width).arg(source->height).arg(targetWidth));
        return false;
    }
    if (m_resizeContext && source->width == m_lastFrameWidth && source->height == m_lastFrameHeight
        && source->format == m_lastFrameFormat && targetWidth == m_targetWidth && height == m_targetHeight) {
        return true;
    }
    freeTargetFrame();
    freeSwsContext();
    m_lastFrameWidth = source->width;
    m_lastFrameHeight = source->height;
    m_lastFrameFormat = source->format;
    m_resizeContext = sws_getContext(source->width, source->height, AVPixelFormat(source->format), targetWidth,
                                     height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_resizeContext) {
        logFrameError(QStringLiteral("no scaler from a %1x%2 picture (format %3) to %4x%5, frame dropped")
                          .arg(source->width).arg(source->height).arg(source->format).arg(targetWidth).arg(height));
        return false;
    }
    if (!createTargetFrame(targetWidth, height)) {
        freeSwsContext();
        logFrameError(QStringLiteral("no target picture of %1x%2, frame dropped").arg(targetWidth).arg(height));
        return false;
    }
    return true;
}

DecompressedData AVTools::scaleFrame(const AVFrame *source)
{
    QByteArray pixels(m_num_bytes, Qt::Uninitialized);
    uint8_t *planes[4] = {};
    int lineSizes[4] = {};
    if (av_image_fill_arrays(planes, lineSizes, reinterpret_cast<uint8_t *>(pixels.data()), AV_PIX_FMT_BGRA,
                             m_targetWidth, m_targetHeight, 1) < 0) {
        return DecompressedData();
    }
    const int rows = sws_scale(m_resizeContext, source->data, source->linesize, 0, source->height, planes, lineSizes);
    if (rows != m_targetHeight) {
        logFrameError(QStringLiteral("scaling gave %1 rows instead of %2, frame dropped").arg(rows).arg(m_targetHeight));
        return DecompressedData();
    }
    m_lastError.clear();
    return DecompressedData::fromPixels(pixels, m_targetWidth, m_targetHeight);
}

QList<DecompressedData> AVTools::decodeFrames(const QByteArray &data, int targetWidth, int targetHeight)
{
    Q_UNUSED(targetHeight) // the height follows the picture's aspect ratio
    QList<DecompressedData> result;
    if (!isUsable() || data.isEmpty())
        return result;

    const int padded = data.size() + AV_INPUT_BUFFER_PADDING_SIZE;
    if (m_paddedPacket.size() < padded)
        m_paddedPacket = QByteArray(padded, '\0');
    memcpy(m_paddedPacket.data(), data.constData(), size_t(data.size()));
    memset(m_paddedPacket.data() + data.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
    m_avpkt->data = reinterpret_cast<uint8_t *>(m_paddedPacket.data());
    m_avpkt->size = data.size();

    int status = avcodec_send_packet(m_context, m_avpkt);
    if (status < 0)
        return result;
    while (status >= 0) {
        status = avcodec_receive_frame(m_context, m_frame);
        if (status == AVERROR_INPUT_CHANGED) {
            recreateContext();
            m_lastFrameWidth = 0;
            m_lastFrameHeight = 0;
            if (!isUsable())
                break;
            m_avpkt->data = reinterpret_cast<uint8_t *>(m_paddedPacket.data());
            m_avpkt->size = data.size();
            status = avcodec_send_packet(m_context, m_avpkt);
            continue;
        }
        if (status < 0)
            break;
        const bool accepted = acceptPicture(m_frame->coded_picture_number, m_frame->key_frame == 1);
        if (accepted && prepareScaler(m_frame, targetWidth)) {
            const DecompressedData frame = scaleFrame(m_frame);
            if (!frame.isEmpty())
                result.append(frame);
        }
        av_frame_unref(m_frame);
        if (!accepted)
            break;
    }
    return result;
}
