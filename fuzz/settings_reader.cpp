// Feeds arbitrary bytes to the settings file reader, and what it read to the
// writer. Everything stays in memory; the configuration directory points at
// a private folder all the same, so no run can touch real settings.

#include "core/common/configuration.h"

#include <QByteArray>
#include <QDir>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

namespace {

void silent(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/settings_reader_fuzz_config";
    qputenv("XDG_CONFIG_HOME", dir);
    qInstallMessageHandler(silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Up to a little past the reader's own size limit, so that the refusal
    // of larger files is reached too; beyond that inputs only slow the
    // search down.
    if (size > size_t(Configuration::MaxFileSize) + 1024)
        return 0;

    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    Configuration::RealmMap realms;
    if (!Configuration::parseDocument(input, &realms))
        return 0;

    for (auto realm = realms.cbegin(); realm != realms.cend(); ++realm) {
        for (const ConfigParamPtr &param : realm.value()) {
            if (!param || param->key().isEmpty())
                abort();
            param->valueAsVariant();
        }
    }
    // Whatever the reader accepted, the writer must write so that it reads
    // back the same; otherwise one odd character would cost every setting
    // at the next start.
    const QByteArray written = Configuration::toDocument(realms);
    Configuration::RealmMap again;
    if (!Configuration::parseDocument(written, &again) || Configuration::toDocument(again) != written)
        abort();
    return 0;
}
