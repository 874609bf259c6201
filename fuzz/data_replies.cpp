// Feeds one server reply to every reader of the device, journal and archive
// answers: whatever the bytes, they must read without a crash, and what they
// give must hold together (bitmaps of whole bytes, newest fragments first,
// days without repeats).
#include "video/core/devicecontroller.h"
#include "video/core/journalevent.h"
#include "video/core/playbackreply.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QVariant>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QVariant reply = QJsonDocument::fromJson(bytes).toVariant();

    DeviceController::parseDeviceList(reply);

    const PlaybackRecord::FragmentList fragments = PlaybackReply::fragments(reply);
    for (int i = 1; i < fragments.size(); ++i) {
        if (fragments.at(i - 1).begin.isValid() && fragments.at(i).begin.isValid()
            && fragments.at(i - 1).begin < fragments.at(i).begin)
            std::abort();
    }

    QList<QDate> days;
    PlaybackReply::addDays(reply, &days);
    PlaybackReply::addDays(reply, &days);
    for (int i = 0; i < days.size(); ++i) {
        if (days.indexOf(days.at(i)) != i)
            std::abort();
    }

    for (const QVariant &element : reply.toList()) {
        PlaybackReply::record(element.toMap());
        const Journal::Event event = Journal::Event::FromVariantMap(element.toMap(), Journal::EventCatMap());
        event.toVariantMap();
    }

    if (PlaybackReply::bitmap(QString::fromLatin1(bytes)).size() % 8 != 0)
        std::abort();
    QString text;
    PlaybackReply::rawText(QVariant(bytes), &text);
    return 0;
}
