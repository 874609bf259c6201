#ifndef PLAYBACKREPLY_H
#define PLAYBACKREPLY_H

#include "video_global.h"
#include "playbackrecord.h"

#include <QBitArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// Readers of the archive replies of a media server. A reply of the wrong
// shape reads as nothing; a missing field as an empty text, an invalid
// date-time or 0.
class ZYNVIDEO_EXPORT PlaybackReply
{
public:
    // One element of a records reply; every value is taken as text.
    static PlaybackRecordPtr record(const QVariantMap &element);

    // A "Base64BitMap": bit 8*i + j is bit j (value 2^j) of byte i. Text
    // that is not Base64 gives an empty array and sets *readable false.
    static QBitArray bitmap(const QString &base64, bool *readable = nullptr);

    // A fragment-list reply, newest begin first.
    static PlaybackRecord::FragmentList fragments(const QVariant &reply);

    // Appends to `days` the date of every valid date-time text of a
    // recording-days reply that is not there yet. A day is the calendar
    // date in the offset the server wrote.
    static void addDays(const QVariant &reply, QList<QDate> *days);

    // The text of a raw reply that must be one JSON string (a pool id, a
    // date-time), white space around it allowed. False for anything else:
    // an empty reply, an "error" object, HTML, an empty string.
    static bool rawText(const QVariant &result, QString *text);
    // Whether the raw reply of a deletion confirms it: empty, or JSON that is
    // not an "error" object.
    static bool deletionConfirmed(const QByteArray &body);
    // Whether the raw answer of a fragment look-up shows that look-ups work:
    // empty, or one JSON string, empty or not (anything else, such as a page
    // of a proxy, is not the server's answer).
    static bool lookupAnswered(const QByteArray &body);
    // Whether a raw reply is a JSON object holding "error" (its text goes to
    // the log).
    static bool isErrorReply(const QByteArray &body);

    // `source` trimmed, without a leading and a trailing double quote where
    // there is one.
    static QString chopQuotes(const QString &source);
};

#endif // PLAYBACKREPLY_H
