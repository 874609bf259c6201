// Feeds arbitrary bytes to one H.264 decoder with its scaler, cut into access
// units at each access unit delimiter, at an output width that the input's
// first byte chooses; every frame handed out must have the size that width
// gives and own exactly its pixels.
#include "video/core/avtools.h"

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" {
#include <libavutil/log.h>
}

namespace {

const QByteArray AccessUnitDelimiter("\x00\x00\x00\x01\x09", 5);

void check(const DecompressedData &frame, int width)
{
    const QImage &image = frame.image;
    if (image.width() != width || image.height() < 1 || image.format() != QImage::Format_RGB32)
        abort();
    if (frame.data.size() != 4 * image.width() * image.height())
        abort();
    if (image.constBits() != reinterpret_cast<const uchar *>(frame.data.constData()))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int width = 8 + (data[0] % 48) * 8; // 8 to 384
    const QByteArray stream = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), int(size - 1));

    AVTools tools(0);
    int begin = 0;
    while (begin < stream.size()) {
        int end = stream.indexOf(AccessUnitDelimiter, begin + 1);
        if (end < 0)
            end = stream.size();
        const QList<DecompressedData> frames = tools.decodeFrames(stream.mid(begin, end - begin), width, 0);
        for (const DecompressedData &frame : frames)
            check(frame, width);
        begin = end;
    }
    return 0;
}
