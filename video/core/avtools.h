#ifndef AVTOOLS_H
#define AVTOOLS_H

#include "video_global.h"
#include "typedefs_global.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// One H.264 decoder with its scaler for one device. Decodes packets and scales
// every accepted picture to BGRA at the requested width, the height following
// the picture's aspect ratio. Used by one thread at a time.
class ZYNVIDEO_EXPORT AVTools
{
public:
    explicit AVTools(int stream_number);
    ~AVTools();

    QList<DecompressedData> decodeFrames(const QByteArray &data, int targetWidth, int targetHeight);

    void recreateContext();
    void freeContext();
    void freeSwsContext();
    void freeTargetFrame();
    bool createTargetFrame(int output_w, int output_h);

    // The picture-number rule: a picture that does not follow the last one
    // starts a wait for the next key frame; one that does not grow is dropped.
    bool acceptPicture(int number, bool keyFrame);

    // Output height for a source picture at the given output width, 0 when
    // the size can't be computed.
    static int scaledHeight(int targetWidth, int sourceWidth, int sourceHeight);

    int streamNumber() const { return m_streamNumber; }
    bool isWaitingKeyFrame() const { return m_isWaitingKeyFrame; }
    int lastFrameNumber() const { return m_lastFrameNumber; }
    bool isUsable() const;

private:
    bool prepareScaler(const AVFrame *source, int targetWidth);
    DecompressedData scaleFrame(const AVFrame *source);
    void logFrameError(const QString &message);

    const AVCodec *m_codec = nullptr;
    AVCodecContext *m_context = nullptr;
    AVFrame *m_frame = nullptr;
    // The scaled picture is written straight into each frame's own byte
    // array, so only the geometry of the target is kept between frames.
    int m_targetWidth = 0;
    int m_targetHeight = 0;
    int m_num_bytes = 0;
    AVPacket *m_avpkt = nullptr;
    // The decoder may read past the end of a packet, so every packet is
    // copied into this zero-padded buffer first.
    QByteArray m_paddedPacket;
    SwsContext *m_resizeContext = nullptr;
    int m_lastFrameWidth = 0;
    int m_lastFrameHeight = 0;
    int m_lastFrameFormat = -1;
    bool m_isWaitingKeyFrame = false;
    int m_lastFrameNumber = -1;
    int m_streamNumber;
    QString m_lastError;
};

#endif // AVTOOLS_H
