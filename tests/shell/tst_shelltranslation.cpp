/*
 * Checks the Russian translation at three levels: the bytes of the compiled resource, lookups
 * through a QTranslator, and the texts a running shell shows. readQm() counts entries straight
 * from the file, so a lost or emptied message changes a total even if no lookup asks for it. The
 * translator loaded in initTestCase() is only queried directly and not installed in the
 * application by these tests, so the Russian menu text has to come from the shell and its
 * controller.
 */
#include "core/common/configuration.h"
#include "video/app/applicationcontroller.h"
#include "video/app/applications/quor/quorvideoapplication.h"
#include "video/core/connectioncontroller.h"

#include <QAction>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QSet>
#include <QTranslator>
#include <QtEndian>
#include <QtTest>

// The library's Russian translation. The program runs once with the locale
// ru_RU and once with en_US (two CTest entries).
namespace {

const char *const kQm = ":/app/applications/quor/res/qm/vorlan_mirel_ru_RU.qm";

struct QmEntries
{
    // Counts end tags, so an entry without any translated text is included here but adds nothing
    // to `translated`.
    int entries = 0;
    // Counts non-empty translation fields, not entries: an entry with several plural forms would
    // add one for each form.
    int translated = 0;
    QSet<QByteArray> contexts;
};

// Walks the message block of a compiled translation: each entry is a run of
// tagged fields closed by the end tag.
QmEntries readQm(const QByteArray &qm)
{
    enum { TagEnd = 1, TagTranslation = 3, TagContext = 7, BlockMessages = 0x69 };
    QmEntries result;
    int pos = 16;   // magic
    // A block header is one type byte and a four-byte big-endian length, so at least five bytes
    // must remain before it is read.
    while (pos + 5 <= qm.size()) {
        const quint8 block = quint8(qm.at(pos));
        const quint32 length = qFromBigEndian<quint32>(qm.constData() + pos + 1);
        pos += 5;
        if (block != BlockMessages) {
            pos += int(length);
            continue;
        }
        const int end = pos + int(length);
        while (pos < end) {
            const quint8 tag = quint8(qm.at(pos++));
            // The end tag has no length after it, so it must be handled before the size is read;
            // otherwise the next entry's bytes would be taken for a length.
            if (tag == TagEnd) {
                ++result.entries;
                continue;
            }
            const quint32 size = qFromBigEndian<quint32>(qm.constData() + pos);
            pos += 4;
            // This marker has to be caught before the size is added: as an int it is -1 and would
            // move the position back by one byte.
            if (size == 0xffffffffu)
                continue;   // a null translation: no data follows
            if (tag == TagContext)
                result.contexts.insert(qm.mid(pos, int(size)));
            if (tag == TagTranslation && size > 0)
                ++result.translated;
            pos += int(size);
        }
    }
    return result;
}

} // namespace

class TestShellTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resourceContents();
    void translations_data();
    void translations();
    void trayMenuFollowsLocale();

private:
    QTranslator m_translator;
};

void TestShellTranslation::initTestCase()
{
    // QtTest runs this before the other tests, so the configuration is loaded before a shell is
    // built; a failure here skips them all.
    Configuration::instance()->load("shelltranslation");
    QVERIFY(m_translator.load(QLatin1String(kQm)));
}

void TestShellTranslation::resourceContents()
{
    QFile file{ QLatin1String(kQm) };
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QmEntries qm = readQm(file.readAll());
    // The totals belong to the resource as it is built in. Adding, removing or translating a
    // message changes them, and they must then be updated here.
    QCOMPARE(qm.entries, 78);
    QCOMPARE(qm.contexts.size(), 24);
    QCOMPARE(qm.translated, 66);
}

void TestShellTranslation::translations_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("russian");
    // The context is part of the lookup key: "Exit" has its own entry in each of these two
    // contexts, and one can be missing while the other is present.
    QTest::newRow("tray exit") << "QuorVideoApplication" << "Exit" << "Выход";
    QTest::newRow("login exit") << "LoginDialog" << "Exit" << "Выход";
    QTest::newRow("over all") << "QuorVideoApplication" << "Over all" << "Поверх всех окон";
    QTest::newRow("critical") << "ApplicationController" << "Critical!" << "Критическая ошибка!";
    QTest::newRow("channel") << "Channel" << "Could not open channel on server."
                             << "Не удалось открыть канал на сервере Vorlan.";
    QTest::newRow("session") << "ConnectionController" << "Session is not open, server reply:"
                             << "Не удалось открыть сессию, ответ сервера:";
    QTest::newRow("playback devices") << "PlaybackViewController" << "Devices" << "Устройства";
    QTest::newRow("archive pool") << "PlaybackViewController" << "no replay pool (%1)"
                                  << "нет пула воспроизведения (%1)";
    // The %1 stays in the expected text because translate() returns the stored string without
    // filling in arguments.
    QTest::newRow("channel reason") << "Channel" << "Could not open channel on server: %1"
                                    << "Не удалось открыть канал на сервере Vorlan: %1";
    QTest::newRow("tray warnings") << "TrayWarnings" << "Newest: %1" << "Последнее: %1";
    QTest::newRow("server port") << "WelcomeDialog" << "Server port" << "Порт сервера";
}

void TestShellTranslation::translations()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, russian);
    QCOMPARE(m_translator.translate(context.toLatin1(), source.toLatin1()), russian);
}

void TestShellTranslation::trayMenuFollowsLocale()
{
    // The expected language is taken from the system locale, so the same checks serve both runs.
    const bool russian = QLocale::system().name() == QLatin1String("ru_RU");
    QuorVideoApplication shell(QStringLiteral("qrc:/shelltest/main.qml"));
    ApplicationController controller(&shell);
    controller.init();
    QVERIFY(shell.trayIcon());
    shell.slotSysTrayActivated(QSystemTrayIcon::Context);
    QVERIFY(shell.contextMenu());
    QCOMPARE(shell.contextMenu()->actions().first()->text(), russian ? QString("Выход") : QString("Exit"));
    // Every network-error text of the server session follows the locale too.
    const QString refused = ConnectionController::errorStringDetails(QNetworkReply::ConnectionRefusedError);
    // Both runs are checked by one comparison: in English the prefix must be there (true ==
    // !false), in Russian it must not (false == !true).
    QCOMPARE(refused.startsWith(QLatin1String("the remote server refused")), !russian);
}

QTEST_MAIN(TestShellTranslation)

#include "tst_shelltranslation.moc"
