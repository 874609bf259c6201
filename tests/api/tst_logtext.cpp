#include "core/common/biditext.h"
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
    void bidiControls_data();
    void bidiControls();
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
    // The marks reorder as much: a right-to-left or Arabic letter mark makes
    // the numbers and words around it read right to left.
    QTest::newRow("right-to-left mark") << QString(QChar(0x200f)) + "txt.exe" + QChar(0x200f) + " evil"
                                        << "\\u200ftxt.exe\\u200f evil";
    QTest::newRow("left-to-right mark") << QString("a") + QChar(0x200e) + "b" << "a\\u200eb";
    QTest::newRow("Arabic letter mark") << QString("Cam ") + QChar(0x061c) + "10 20 30" << "Cam \\u061c10 20 30";
    QTest::newRow("right-to-left text stays") << QString::fromUtf8("שלום abc") << QString::fromUtf8("שלום abc");
    QTest::newRow("non-ASCII stays") << QString::fromUtf8("Камера ✓") << QString::fromUtf8("Камера ✓");
}

void TestLogText::escaped()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(LogText::escaped(text), expected);
}

void TestLogText::bidiControls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Parking 2" << "Parking 2";
    QTest::newRow("marks") << QString(QChar(0x200f)) + "txt.exe" + QChar(0x200f) + " evil" + QChar(0x200e)
                           << "txt.exe evil";
    QTest::newRow("Arabic letter mark") << QString("Cam ") + QChar(0x061c) + "10 20 30" << "Cam 10 20 30";
    QTest::newRow("embeddings and overrides")
        << QString(QChar(0x202a)) + "a" + QChar(0x202b) + "b" + QChar(0x202c) + "c" + QChar(0x202d) + QChar(0x202e)
        << "abc";
    QTest::newRow("isolates") << QString(QChar(0x2066)) + "a" + QChar(0x2067) + QChar(0x2068) + "b" + QChar(0x2069)
                              << "ab";
    // Neighbours of the set are shown: joiners, the line separator (another
    // rule takes it), and right-to-left letters themselves.
    QTest::newRow("neighbours stay") << QString::fromUtf8("a\u200db\u200cc\u2029d\u061bשלום")
                                     << QString::fromUtf8("a\u200db\u200cc\u2029d\u061bשלום");
}

// The one set of bidirectional controls: what the tray's texts drop and the
// log escapes.
void TestLogText::bidiControls()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(BidiText::withoutControls(text), shown);
    const QString escaped = LogText::escaped(text);
    for (const QChar c : escaped)
        QVERIFY2(!BidiText::isControl(c), qPrintable(escaped));
}

QTEST_APPLESS_MAIN(TestLogText)
#include "tst_logtext.moc"
