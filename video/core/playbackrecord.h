#ifndef PLAYBACKRECORD_H
#define PLAYBACKRECORD_H

#include "video_global.h"
#include "typedefs_global.h"

#include <QBitArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>

class PlaybackController;
class PlaybackReply;

// One archived source of one computer (a camera's video or a microphone's
// audio) with the recording data of the last range asked for. Only the
// playback controller makes records and writes them; everyone else reads.
class ZYNVIDEO_EXPORT PlaybackRecord
{
public:
    struct Fragment
    {
        QDateTime begin;
        QDateTime end;
        int color = 0;
        QString type;
    };
    typedef QList<Fragment> FragmentList;

    DeviceType type() const { return m_type; }
    QString computer() const { return m_computer; }
    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString source() const { return m_source; }
    QString stream() const { return m_stream; }
    // Newest begin first.
    FragmentList fragments() const { return m_fragments; }
    // Bit 8*i + j is bit j of byte i of the server's bitmap; empty until a
    // bitmap arrived.
    QBitArray fragmentsImg() const { return m_fragmentsImg; }

private:
    friend class PlaybackController;
    friend class PlaybackReply;

    PlaybackRecord() = default;

    DeviceType m_type = DeviceType(0);
    QString m_computer;
    QString m_id;
    QString m_name;
    QString m_source;
    QString m_stream;
    FragmentList m_fragments;
    QBitArray m_fragmentsImg;
};

// Holds when both ends of the left fragment are earlier than those of the right.
ZYNVIDEO_EXPORT bool operator<(const PlaybackRecord::Fragment &l, const PlaybackRecord::Fragment &r);

typedef QSharedPointer<PlaybackRecord> PlaybackRecordPtr;
typedef QList<PlaybackRecordPtr> PlaybackRecordList;
// Record id -> record.
typedef QMap<QString, PlaybackRecordPtr> PlaybackRecordMap;
// Computer id -> its records.
typedef QMap<QString, PlaybackRecordList> PlaybackComputerRecordMap;

#endif // PLAYBACKRECORD_H
