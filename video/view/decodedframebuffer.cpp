#include "decodedframebuffer.h"

DecodedFrameBuffer::DecodedFrameBuffer(const DecompressedData &frame)
    : QAbstractVideoBuffer(NoHandle)
    , m_pixels(frame.data)
    , m_bytesPerLine(frame.image.bytesPerLine())
{
}

uchar *DecodedFrameBuffer::map(MapMode mode, int *numBytes, int *bytesPerLine)
{
    if (m_mode != NotMapped || mode == NotMapped)
        return nullptr;
    m_mode = mode;
    if (numBytes)
        *numBytes = m_pixels.size();
    if (bytesPerLine)
        *bytesPerLine = m_bytesPerLine;
    if (mode & WriteOnly)
        return reinterpret_cast<uchar *>(m_pixels.data()); // detaches from the shared pixels
    return reinterpret_cast<uchar *>(const_cast<char *>(m_pixels.constData()));
}
