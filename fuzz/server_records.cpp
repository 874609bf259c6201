// Feeds one stored server list to the readers of "Common.Servers.Data" and
// "Common.Servers.Active": whatever the bytes, they read without a crash, a
// readable list writes back to the same records, and every record carries the
// full set of keys.
#include "video/core/serverrecords.h"

#include <QByteArray>
#include <QJsonArray>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    bool ok = false;
    const QJsonArray records = ServerRecords::parseList(text, &ok);
    if (!ok && !records.isEmpty())
        std::abort();
    // Qt may write a number in a shorter form than it read it ("4." as "4")
    // and may order keys holding NUL differently on each pass, so the bytes
    // can change; what the client reads back from a written list must not.
    if (ok) {
        bool reread = false;
        const QJsonArray again = ServerRecords::parseList(ServerRecords::writeList(records), &reread);
        if (!reread || again.size() != records.size())
            std::abort();
        for (int i = 0; i < records.size(); ++i) {
            if (ServerRecords::recordFromJson(again.at(i)) != ServerRecords::recordFromJson(records.at(i)))
                std::abort();
        }
    }
    for (const QJsonValue &value : records) {
        if (ServerRecords::recordFromJson(value).size() != 8)
            std::abort();
    }
    if (ServerRecords::parseUuidList(text).size() != records.size())
        std::abort();
    ServerRecords::findRecord(records, QStringLiteral("{0}"));
    return 0;
}
