#ifndef TYPEDEFS_GLOBAL_H
#define TYPEDEFS_GLOBAL_H

#include "video_global.h"

#include <QtGlobal>

// ---- device kinds and camera-control operations ----

// Kinds of device a media server lists; the numbers are bits, so a set of
// kinds fits in `Devices`.
enum DeviceType : int {
    DeviceTypeCamera = 1,
    DeviceTypeMicrophone = 2,
    DeviceTypeUserCommand = 4,
    DeviceTypeComputer = 8
};

// A set of DeviceType bits; 0 stands for every kind where a call says so.
typedef quint8 Devices;

// Camera-control operations; each but the first has its command word on the
// wire (see DeviceController). The fixed underlying type keeps any number a
// caller passes a defined value, so that it can be refused.
enum PtzDirectionsType : int {
    PtzDirectionNo = 0,
    PtzDirectionLeft = 1,
    PtzDirectionLeftStop = 2,
    PtzDirectionRight = 3,
    PtzDirectionRightStop = 4,
    PtzDirectionUp = 5,
    PtzDirectionUpStop = 6,
    PtzDirectionBottom = 7,
    PtzDirectionBottomStop = 8,
    PtzDirectionZoomIn = 9,
    PtzDirectionZoomInStop = 10,
    PtzDirectionZoomOut = 11,
    PtzDirectionZoomOutStop = 12,
    PtzDirectionChosePreset = 13,
    PtzDirectionTrace = 14,
    PtzDirectionStopTrace = 15,
    OccupyTelemetring = 16,
    FreeTelemetring = 17
};

// ---- decoded frames ----

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

// One decoded video frame: BGRA pixels (4 bytes a pixel, rows of exactly
// 4 x width bytes) and an RGB32 image over the same bytes. The image keeps its
// own reference to the pixel array, so it stays valid whatever happens to
// `data` or to the copy it was taken from. Copies share the pixels.
struct DecompressedData
{
    QByteArray data;
    QImage image;

    bool isEmpty() const { return data.isEmpty(); }

    static DecompressedData fromPixels(const QByteArray &bgra, int width, int height)
    {
        DecompressedData frame;
        if (width < 1 || height < 1 || bgra.size() / 4 / width < height)
            return frame;
        frame.data = bgra;
        QByteArray *owner = new QByteArray(bgra);
        frame.image = QImage(reinterpret_cast<const uchar *>(owner->constData()), width, height, width * 4,
                             QImage::Format_RGB32, &DecompressedData::releasePixels, owner);
        return frame;
    }

private:
    static void releasePixels(void *owner) { delete static_cast<QByteArray *>(owner); }
};

typedef QList<DecompressedData> DecompressedList;
// Device id -> its frames, oldest first.
typedef QMap<QString, DecompressedList> DecompressedListMap;
typedef DecompressedListMap DecompressedMap;

#endif // TYPEDEFS_GLOBAL_H
