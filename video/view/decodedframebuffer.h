#ifndef DECODEDFRAMEBUFFER_H
#define DECODEDFRAMEBUFFER_H

#include "video/core/typedefs_global.h"

#include <QAbstractVideoBuffer>

// A video buffer over a decoded frame's own pixels. Decoded frames are never
// written after the decoder made them, so a surface that only reads gets them
// without a copy; a surface that maps for writing gets a private copy.
class DecodedFrameBuffer : public QAbstractVideoBuffer
{
public:
    explicit DecodedFrameBuffer(const DecompressedData &frame);

    MapMode mapMode() const override { return m_mode; }
    uchar *map(MapMode mode, int *numBytes, int *bytesPerLine) override;
    void unmap() override { m_mode = NotMapped; }

private:
    QByteArray m_pixels;
    int m_bytesPerLine;
    MapMode m_mode = NotMapped;
};

#endif // DECODEDFRAMEBUFFER_H
