// Writes the settings file as a change of a value does, with one setting
// large enough to bring the file close to the largest size that is read
// (4 MiB). Two texts: all "&" (each written as five bytes) and ordinary
// text. Prints, for each, the size of the file and the time of a write: the
// document alone, and the whole write to disk (the document, the temporary
// file, its flush to disk and the rename), the median of several writes.
//
//   zyn_settingsbench [--runs N]
#include "core/common/configuration.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Some 4,000,000 bytes of the file for the setting's value.
QString text(const QString &kind)
{
    if (kind == QLatin1String("ampersands"))
        return QString(800000, QLatin1Char('&'));
    const QString words = QStringLiteral("Camera 12 at the north gate, recording node 3. ");
    return words.repeated(4000000 / words.size());
}

void measure(const QString &kind, int runs)
{
    Configuration *config = Configuration::instance();
    config->clear();
    config->load(QStringLiteral("settingsbench"));
    StringConfigParamPtr param = config->createStringParam(QStringLiteral("Bench.Text"), QString(), QString(),
                                                           QString(), false);
    const QString value = text(kind);

    Configuration::RealmMap realms;
    realms[Configuration::defaultRealm()].insert(param->key(), param);
    std::vector<double> documentMs;
    std::vector<double> writeMs;
    QByteArray document;
    for (int run = 0; run < runs; ++run) {
        // The change of the value writes the file, as in the program.
        QElapsedTimer clock;
        clock.start();
        param->setValue(value + QString::number(run));
        writeMs.push_back(clock.nsecsElapsed() / 1e6);
        if (!config->errorString().isEmpty()) {
            std::printf("%s: the write failed: %s\n", qPrintable(kind), qPrintable(config->errorString()));
            return;
        }
        clock.restart();
        document = Configuration::toDocument(realms);
        documentMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("%-11s file %8lld bytes  document %8.1f ms  whole write %8.1f ms  (median of %d)\n",
                qPrintable(kind), QFileInfo(config->fileName()).size(), median(documentMs), median(writeMs), runs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("runs"), QStringLiteral("Writes per text (default 5)."), QStringLiteral("n"),
                       QStringLiteral("5") });
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    for (const char *kind : { "ampersands", "text" })
        measure(QLatin1String(kind), runs);
    return 0;
}
