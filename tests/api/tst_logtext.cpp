#include "core/common/logtext.h"

#include <QtTest>

class TestLogText : public QObject
{
    Q_OBJECT

private slots:
    void preview_data();
    void preview();
    void escaped_data();
    void escaped();
};

void TestLogText::preview_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QByteArray() << "(0 bytes) \"\"";
    QTest::newRow("short") << QByteArray("no pool") << "(7 bytes) \"no pool\"";
    QTest::newRow("line breaks") << QByteArray("a\nb\r\tc") << "(6 bytes) \"a\\nb\\r\\tc\"";
    QTest::newRow("long") << QByteArray(5000, 'x')
                          << "(5000 bytes) \"" + QString(LogText::previewLength, 'x') + "\"...";
    // Cut by characters, never inside one.
    QTest::newRow("multibyte") << QString(300, QChar(0x0436)).toUtf8()
                               << "(600 bytes) \"" + QString(LogText::previewLength, QChar(0x0436)) + "\"...";
}

void TestLogText::preview()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    QCOMPARE(LogText::preview(text), expected);
    QVERIFY(LogText::preview(QString::fromUtf8(text)).endsWith(expected.mid(expected.indexOf('"'))));
}

void TestLogText::escaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Parking 2" << "Parking 2";
    QTest::newRow("escape character") << "\x1b[2J" << "\\u001b[2J";
    QTest::newRow("backslash") << "a\\nb" << "a\\\\nb";
    QTest::newRow("delete and C1") << QString("x") + QChar(0x7f) + QChar(0x85) << "x\\u007f\\u0085";
    QTest::newRow("line separator") << QString("a") + QChar(0x2028) + "b" << "a\\u2028b";
    // A right-to-left override reverses what follows it on the line, the
    // rest of the log line included; an isolate the same until its end.
    QTest::newRow("overrides and embeddings")
        << QString(QChar(0x202e)) + "evil" + QChar(0x202c) + " txt" + QChar(0x202a) + QChar(0x202b) + QChar(0x202d)
        << "\\u202eevil\\u202c txt\\u202a\\u202b\\u202d";
    QTest::newRow("isolates") << QString(QChar(0x2066)) + QChar(0x2067) + "a" + QChar(0x2068) + QChar(0x2069)
                              << "\\u2066\\u2067a\\u2068\\u2069";
    QTest::newRow("right-to-left text stays") << QString::fromUtf8("שלום abc") << QString::fromUtf8("שלום abc");
    QTest::newRow("non-ASCII stays") << QString::fromUtf8("Камера ✓") << QString::fromUtf8("Камера ✓");
}

void TestLogText::escaped()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(LogText::escaped(text), expected);
}

QTEST_APPLESS_MAIN(TestLogText)
#include "tst_logtext.moc"
