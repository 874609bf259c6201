// Readers of the archive replies: records, recording bitmaps, fragment
// lists, recording days and the raw replies of the replay pool.
#include "video/core/playbackcontroller.h"
#include "video/core/playbackreply.h"

#include <QtTest>

// Feeds hand-written replies to the static readers of PlaybackReply and compares what comes out,
// including for input of the wrong shape. Most tests come in pairs: the function ending in _data
// fills a table, and Qt Test runs its partner once per row, where QFETCH takes the columns by
// name. A column's name and type must therefore match in both. Two text helpers of
// PlaybackController and the ordering of fragments are checked as well. No test depends on
// another.
class TestPlaybackReply : public QObject
{
    Q_OBJECT

private slots:
    void bitmap_data();
    void bitmap();
    void fragmentsNewestFirst();
    void fragmentFields();
    void fragmentsOfOtherShapes_data();
    void fragmentsOfOtherShapes();
    void days_data();
    void days();
    void record_data();
    void record();
    void rawText_data();
    void rawText();
    void deletionConfirmed_data();
    void deletionConfirmed();
    void chopQuotes_data();
    void chopQuotes();
    void speedText_data();
    void speedText();
    void fragmentOrder();
};

void TestPlaybackReply::bitmap_data()
{
    QTest::addColumn<QString>("base64");
    QTest::addColumn<QString>("bits"); // '1' and '0', bit 0 first

    QTest::newRow("byte 1 sets bit 0") << "AQ==" << "10000000";
    QTest::newRow("byte 128 sets bit 7") << "gA==" << "00000001";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("two bytes, least significant first") << "AYA=" << "1000000000000001";
    // Tells the bit order apart from its mirror image: 6 is 2 + 4, so bits 1 and 2 are set, and
    // the text, written from bit 0 up, has its ones in second and third place.
    QTest::newRow("byte 6 sets bits 1 and 2") << "Bg==" << "01100000";
    QTest::newRow("not Base64") << "%%%" << "";
}

void TestPlaybackReply::bitmap()
{
    QFETCH(QString, base64);
    QFETCH(QString, bits);
    const QBitArray array = PlaybackReply::bitmap(base64);
    QString got;
    // The whole array is spelled out, so its size is tested too: one byte must give eight
    // characters, trailing zeros included, and a reply that can't be read must give none.
    for (int i = 0; i < array.size(); ++i)
        got += array.testBit(i) ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(got, bits);
}

void TestPlaybackReply::fragmentsNewestFirst()
{
    // The begins come as 10, 12 and 11 o'clock, neither rising nor falling, so a reader that kept
    // or merely reversed the order would fail. Color 2 belongs to 12 o'clock and shows that the
    // other fields move along with the times.
    const QVariantList reply = {
        QVariantMap{{"Begin", "2024-03-01T10:00:00"}, {"End", "2024-03-01T10:30:00"}, {"Color", 1}},
        QVariantMap{{"Begin", "2024-03-01T12:00:00"}, {"End", "2024-03-01T12:30:00"}, {"Color", 2}},
        QVariantMap{{"Begin", "2024-03-01T11:00:00"}, {"End", "2024-03-01T11:30:00"}, {"Color", 3}},
    };
    const PlaybackRecord::FragmentList list = PlaybackReply::fragments(reply);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).begin.time(), QTime(12, 0));
    QCOMPARE(list.at(1).begin.time(), QTime(11, 0));
    QCOMPARE(list.at(2).begin.time(), QTime(10, 0));
    QCOMPARE(list.at(0).color, 2);
}

void TestPlaybackReply::fragmentFields()
{
    // Both zone notations and the milliseconds must survive: 13:00 at +03:00 is 10:00 UTC. That
    // puts the end 250 ms before the begin, and the fragment is still expected back unchanged.
    const QVariantList reply = {QVariantMap{{"Begin", "2024-03-01T10:00:00.250Z"},
                                            {"End", "2024-03-01T13:00:00+03:00"},
                                            {"Color", 7},
                                            {"Type", "Alarm"}},
                                QVariantMap{{"Type", 5}}};
    const PlaybackRecord::FragmentList list = PlaybackReply::fragments(reply);
    QCOMPARE(list.size(), 2);
    const PlaybackRecord::Fragment &full = list.at(0);
    QCOMPARE(full.begin, QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0, 250), Qt::UTC));
    QCOMPARE(full.end, QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC));
    QCOMPARE(full.color, 7);
    QCOMPARE(full.type, QStringLiteral("Alarm"));
    // An element without times is kept rather than dropped, and comes after the dated one. Its
    // missing color reads as 0 and its numeric type as text.
    const PlaybackRecord::Fragment &empty = list.at(1);
    QVERIFY(!empty.begin.isValid());
    QVERIFY(!empty.end.isValid());
    QCOMPARE(empty.color, 0);
    QCOMPARE(empty.type, QStringLiteral("5"));
}

void TestPlaybackReply::fragmentsOfOtherShapes_data()
{
    QTest::addColumn<QVariant>("reply");
    // A single fragment outside a list is not taken for a list of one; the result is empty, as for
    // text or an invalid variant.
    QTest::newRow("object") << QVariant(QVariantMap{{"Begin", "2024-03-01T10:00:00"}});
    QTest::newRow("text") << QVariant(QStringLiteral("x"));
    QTest::newRow("nothing") << QVariant();
}

void TestPlaybackReply::fragmentsOfOtherShapes()
{
    QFETCH(QVariant, reply);
    QVERIFY(PlaybackReply::fragments(reply).isEmpty());
}

void TestPlaybackReply::days_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("days");

    QTest::newRow("two days of three texts")
        << QStringList{"2024-03-01T10:00:00", "2024-03-01T23:00:00", "2024-03-02T00:30:00"}
        << QStringList{"2024-03-01", "2024-03-02"};
    // Converting to UTC first would fail here: 23:30 at -05:00 is already 04:30 on 2 March, and
    // 01:00 at +03:00 is still 22:00 on 1 March. The date must be taken as written, without any
    // shift.
    QTest::newRow("the day as the server wrote it")
        << QStringList{"2024-03-01T23:30:00-05:00", "2024-03-02T01:00:00+03:00"}
        << QStringList{"2024-03-01", "2024-03-02"};
    // A bad text must not end the reading either, since the good one stands behind two bad ones.
    QTest::newRow("unreadable texts are passed over")
        << QStringList{"yesterday", "", "2024-02-29T12:00:00Z"} << QStringList{"2024-02-29"};
    QTest::newRow("none") << QStringList() << QStringList();
}

void TestPlaybackReply::days()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, days);
    QList<QDate> found;
    // Days are added to the caller's list, which starts empty here. Two texts of the same day
    // leave one entry, so the first row turns three texts into two days.
    PlaybackReply::addDays(QVariant(texts).toList(), &found);
    QStringList got;
    for (const QDate &day : found)
        got << day.toString(Qt::ISODate);
    QCOMPARE(got, days);
}

void TestPlaybackReply::record_data()
{
    QTest::addColumn<QVariantMap>("element");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("source");

    QTest::newRow("video") << QVariantMap{{"ID", "rec-1"}, {"Type", "Video"}, {"Source", "cam-1"}}
                           << int(DeviceTypeCamera) << "rec-1" << "cam-1";
    QTest::newRow("audio") << QVariantMap{{"ID", "rec-2"}, {"Type", "Audio"}} << int(DeviceTypeMicrophone)
                           << "rec-2" << "";
    // The kind is matched with its case: "video" is not "Video" and gives type 0, the same as an
    // element with no Type at all. The record is still built with its id.
    QTest::newRow("other kind") << QVariantMap{{"ID", "rec-3"}, {"Type", "video"}} << 0 << "rec-3" << "";
    QTest::newRow("numbers become text") << QVariantMap{{"ID", 42}, {"Source", 7}} << 0 << "42" << "7";
}

void TestPlaybackReply::record()
{
    QFETCH(QVariantMap, element);
    QFETCH(int, type);
    QFETCH(QString, id);
    QFETCH(QString, source);
    // These three fields are the same for every row, so the table lists only what varies.
    element.insert("Name", "Entrance");
    element.insert("Computer", "node-1");
    element.insert("Stream", "main");
    const PlaybackRecordPtr record = PlaybackReply::record(element);
    QCOMPARE(int(record->type()), type);
    QCOMPARE(record->id(), id);
    QCOMPARE(record->source(), source);
    QCOMPARE(record->name(), QStringLiteral("Entrance"));
    QCOMPARE(record->computer(), QStringLiteral("node-1"));
    QCOMPARE(record->stream(), QStringLiteral("main"));
    // A new record starts without fragments or their picture; the element given here holds
    // neither.
    QVERIFY(record->fragments().isEmpty());
    QVERIFY(record->fragmentsImg().isEmpty());
}

void TestPlaybackReply::rawText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");

    QTest::newRow("quoted") << QByteArray("\"pool-1\"") << true << "pool-1";
    QTest::newRow("quoted with line end") << QByteArray(" \"pool-1\"\r\n") << true << "pool-1";
    // Only a JSON string is a raw text: a captive portal's page is no pool id.
    QTest::newRow("unquoted") << QByteArray("pool-1") << false << "";
    QTest::newRow("html") << QByteArray("<html><body>Login</body></html>") << false << "";
    QTest::newRow("quoted html") << QByteArray("\"<html>\"") << true << "<html>";
    QTest::newRow("escaped quote") << QByteArray("\"a\\\"b\"") << true << "a\"b";
    QTest::newRow("number") << QByteArray("42") << false << "";
    QTest::newRow("array") << QByteArray("[\"pool-1\"]") << false << "";
    // This body begins and ends with a quote, so a look at both ends alone would accept it. In
    // brackets it would read ["a"],["b"], which is two arrays and not one string.
    QTest::newRow("two strings") << QByteArray("\"a\"],[\"b\"") << false << "";
    QTest::newRow("text behind") << QByteArray("\"pool-1\" and more") << false << "";
    QTest::newRow("time") << QByteArray("\"2024-03-01T10:00:00.000\"") << true << "2024-03-01T10:00:00.000";
    QTest::newRow("empty") << QByteArray() << false << "";
    QTest::newRow("blank") << QByteArray(" \n") << false << "";
    // Valid JSON, yet refused: an empty text counts as no answer, so a caller that gets true also
    // has a text that is not empty.
    QTest::newRow("empty string") << QByteArray("\"\"") << false << "";
    QTest::newRow("one quote") << QByteArray("\"") << false << "";
    QTest::newRow("error object") << QByteArray("{\"error\": \"no pool\"}") << false << "";
    QTest::newRow("other object") << QByteArray("{\"ID\": 1}") << false << "";
}

void TestPlaybackReply::rawText()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    // Filled beforehand so that a failing call is seen to clear the text; otherwise an old value
    // could pass for the answer.
    QString got = QStringLiteral("stale");
    QCOMPARE(PlaybackReply::rawText(QVariant(body), &got), ok);
    QCOMPARE(got, text);
}

void TestPlaybackReply::deletionConfirmed_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("confirmed");
    // Unlike in rawText, an empty body counts as success here, and so does an object, as long as
    // it carries no error. A page of HTML is still refused.
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("object") << QByteArray("{\"ID\": \"pool-1\"}") << true;
    QTest::newRow("string") << QByteArray("\"pool-1\"") << true;
    QTest::newRow("error object") << QByteArray("{\"error\": \"pool busy\"}") << false;
    QTest::newRow("html") << QByteArray("<html>gateway</html>") << false;
}

void TestPlaybackReply::deletionConfirmed()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, confirmed);
    QCOMPARE(PlaybackReply::deletionConfirmed(body), confirmed);
}

void TestPlaybackReply::chopQuotes_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::newRow("both") << "\"abc\"" << "abc";
    QTest::newRow("none") << "abc" << "abc";
    // A quote at the start goes even without a partner at the end, so the two need not match.
    QTest::newRow("leading only") << "\"abc" << "abc";
    QTest::newRow("one character") << "x" << "x";
    QTest::newRow("empty") << "" << "";
    // White space outside the quotes has to go first, or the quotes would not be at the ends. The
    // space between a and b stays.
    QTest::newRow("white space outside") << "  \"a b\"\n" << "a b";
}

void TestPlaybackReply::chopQuotes()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    QCOMPARE(PlaybackController::chopQuotes(source), text);
}

void TestPlaybackReply::speedText_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("text");
    QTest::newRow("normal") << 100.0 << "100";
    QTest::newRow("stop") << 0.0 << "0";
    QTest::newRow("half") << 0.5 << "0.5";
    // Six significant digits are kept, without padding zeros: 0.5 stays short, a third is cut to
    // 0.333333, and 1234567 needs seven digits, so it turns to exponent form and loses its last
    // one.
    QTest::newRow("third") << 1.0 / 3 << "0.333333";
    QTest::newRow("large") << 1234567.0 << "1.23457e+06";
    QTest::newRow("backwards") << -200.0 << "-200";
}

void TestPlaybackReply::speedText()
{
    QFETCH(double, speed);
    QFETCH(QString, text);
    QCOMPARE(PlaybackController::speedText(speed), text);
}

void TestPlaybackReply::fragmentOrder()
{
    PlaybackRecord::Fragment a, b;
    a.begin = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
    a.end = QDateTime(QDate(2024, 3, 1), QTime(11, 0));
    b.begin = QDateTime(QDate(2024, 3, 1), QTime(10, 30));
    b.end = QDateTime(QDate(2024, 3, 1), QTime(12, 0));
    QVERIFY(a < b);
    QVERIFY(!(b < a));
    // With equal ends a is no longer less than b, though it still begins half an hour earlier. The
    // begin alone therefore does not decide the order; code that sorts fragments by this operator
    // must not count on it.
    b.end = a.end;
    QVERIFY(!(a < b));
}

QTEST_GUILESS_MAIN(TestPlaybackReply)
#include "tst_playbackreply.moc"
