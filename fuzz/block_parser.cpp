// Feeds arbitrary bytes to the media block parser of the receive threads, cut
// into chunks whose sizes the input itself chooses, and checks that the
// parser neither crashes nor holds more than its bound.
#include "video/core/recvdatathread.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int chunk = 1 + data[0] % 64;
    const bool resetOnError = data[0] & 0x80;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const int total = int(size - 1);

    RecvDataThread::ChannelData parser(QStringLiteral("fuzz"), Channel::StateReadHeaderSize);
    for (int offset = 0; offset < total; offset += chunk) {
        parser.addData(QByteArray(bytes + offset, qMin(chunk, total - offset)));
        for (;;) {
            const QPair<QByteArray, QVariantMap> block = parser.getDataBlock();
            if (block.first.isEmpty())
                break;
            if (block.first.size() > RecvDataThread::MaxBlockPartSize)
                abort();
        }
        if (parser.pendingBytes() > RecvDataThread::MaxBufferedBytes)
            abort();
        if (parser.currentState() == Channel::StateError) {
            if (parser.takeError().isEmpty() && parser.pendingBytes() != 0)
                abort();
            if (resetOnError)
                parser.reset();
        }
    }
    return 0;
}
