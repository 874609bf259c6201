#ifndef MAKEFRAGMENTSTHREAD_H
#define MAKEFRAGMENTSTHREAD_H

#include "devicetypeviewcontroller.h"

#include "video/core/playbackrecord.h"
#include "video/core/video_global.h"

#include <QBitArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QThread>
#include <QVector>

#include <atomic>

// Paints the 3000 by 24 pixel recording picture of every archived source of
// one server that the archive player lists, and stores each in that server's
// playback controller. Works only on copies made on the GUI thread.
class ZYNVIDEO_EXPORT MakeFragmentsThread : public QThread
{
    Q_OBJECT
public:
    static const int PictureWidth = 3000;
    static const int PictureHeight = 24;

    // The recording data of one record, copied when the renderer is made.
    struct Record
    {
        QString id;
        PlaybackRecord::FragmentList fragments;
        QBitArray bitmap;
    };
    typedef QList<Record> RecordList;

    MakeFragmentsThread(DeviceTypeViewController::DevicesViewMap devMap, QDateTime from, QDateTime to,
                        QDateTime start, int taskId, int serverId);

    // The records to paint from; set before start().
    void setRecords(const RecordList &records) { m_records = records; }
    // The revision of the player's source list the entries were copied from.
    void setListRevision(int revision) { m_listRevision = revision; }
    int listRevision() const { return m_listRevision; }

    // The entries with their pictures' marks, once finished() has come.
    DeviceTypeViewController::DevicesViewMap devMap() const;
    int taskId() const { return m_taskId; }
    int serverId() const { return m_serverId; }

    QVariant makeFragments(const Record &record, QString &color);
    // The picture of one record.
    QImage picture(const Record &record) const;

protected:
    void run() override;

private:
    void paintBitmap(QPainter &painter, const QBitArray &bitmap) const;
    void paintFragments(QPainter &painter, const PlaybackRecord::FragmentList &fragments) const;

    DeviceTypeViewController::DevicesViewMap m_devMap;
    QDateTime m_startDate;
    QDateTime m_fromDate;
    QDateTime m_toDate;
    QVector<QColor> m_presetColors;
    int m_serverId;
    int m_taskId;
    RecordList m_records;
    int m_listRevision = 0;
    // Set as run()'s last act and read before the result: it orders the
    // result's writes before the reader in a way thread checkers can see.
    std::atomic<bool> m_done { false };
};

#endif // MAKEFRAGMENTSTHREAD_H
