// Journal queries and events without a server: what a query puts on the
// wire, how answers move the polling period, paging, retries and the event
// maps handed to the user interface.
#include "video/core/journalcontroller.h"
#include "video/core/journalrequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Journal;

namespace {

// Both values are local times without a zone, so their ISO text has no suffix. The 5 ms in the
// second one shows up as ".005" and proves that milliseconds are written.
const QDateTime from(QDate(2024, 2, 1), QTime(9, 30));
const QDateTime to(QDate(2024, 3, 1), QTime(9, 30, 0, 5));

// Goes through FromVariantMap instead of setting the field, so the tests that use it also exercise
// the reading of time text.
Event eventAt(const QString &time)
{
    return Event::FromVariantMap(QVariantMap{{"Time", time}}, EventCatMap());
}

} // namespace

// The class has no fields, so each test builds its own requests. QTest runs the matching _data
// slot first and then the test once for each row, with QFETCH reading the columns by name.
class TestJournalRequest : public QObject
{
    Q_OBJECT

private slots:
    void queryItems_data();
    void queryItems();
    void body_data();
    void body();
    void equality_data();
    void equality();
    void paging();
    void lastEventDate_data();
    void lastEventDate();
    void emptyAnswerKeepsLastEventDate();
    void expiry();
    void defaults();
    void eventFromAnswer();
    void eventTimes_data();
    void eventTimes();
    void eventForUserInterface();
    void unknownCategory();
    void categoryFromAnswer();
    void emptyRequestIsShared();
};

// QVariantMap keeps its keys sorted, so the keys are listed alphabetically and the values follow
// in the same order. A new query item has to be added at its sorted place in both lists.
void TestJournalRequest::queryItems_data()
{
    QTest::addColumn<QDateTime>("queryFrom");
    QTest::addColumn<QDateTime>("queryTo");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("both dates") << from << to << QStringList{"from", "limit", "offset", "orderby", "to"}
                                << QStringList{"2024-02-01T09:30:00.000", "50", "0", "Date",
                                               "2024-03-01T09:30:00.005"};
    // An invalid date leaves its key out of the query altogether; it is not sent as an empty
    // value.
    QTest::newRow("no from") << QDateTime() << to << QStringList{"limit", "offset", "orderby", "to"}
                             << QStringList{"50", "0", "Date", "2024-03-01T09:30:00.005"};
    QTest::newRow("no dates") << QDateTime() << QDateTime() << QStringList{"limit", "offset", "orderby"}
                              << QStringList{"50", "0", "Date"};
    // Both dates read 09:30 but are different instants, as 09:30+03:00 is 06:30Z. Each keeps its
    // own suffix, so a conversion to local time or UTC before formatting would fail here.
    QTest::newRow("offset kept in the text")
        << QDateTime(QDate(2024, 2, 1), QTime(9, 30), Qt::OffsetFromUTC, 3 * 3600)
        << QDateTime(QDate(2024, 2, 1), QTime(9, 30), Qt::UTC)
        << QStringList{"from", "limit", "offset", "orderby", "to"}
        << QStringList{"2024-02-01T09:30:00.000+03:00", "50", "0", "Date", "2024-02-01T09:30:00.000Z"};
}

void TestJournalRequest::queryItems()
{
    QFETCH(QDateTime, queryFrom);
    QFETCH(QDateTime, queryTo);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    const ComputerRequest request("node-1", queryFrom, queryTo, QString(), QVariantList());
    const QVariantMap items = request.queryItems();
    QCOMPARE(items.keys(), keys);
    // Range-for over a QVariantMap yields the values in key order, which lines this list up with
    // the expected keys.
    QStringList got;
    for (const QVariant &value : items)
        got << value.toString();
    QCOMPARE(got, values);
    QCOMPARE(request.path(), QStringLiteral("/node-1/journal"));
}

// The expected bodies are compact JSON with sorted keys. A null search text and an empty category
// list drop their keys, while EventSubjectTypes and Types are sent as null in every row.
void TestJournalRequest::body_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QVariantList>("categories");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("no filters")
        << QString() << QVariantList()
        << QByteArray("{\"Direction\":\"1\",\"EventSubjectTypes\":null,\"SortColumn\":\"0\",\"Types\":null}");
    QTest::newRow("categories and search text")
        << QStringLiteral("gate") << QVariantList{"5", "10"}
        << QByteArray("{\"Categories\":[\"5\",\"10\"],\"Direction\":\"1\",\"EventSubjectTypes\":null,"
                      "\"SearchString\":\"gate\",\"SortColumn\":\"0\",\"Types\":null}");
    // 3 before 1 must stay that way: the list is sent as given, not sorted.
    QTest::newRow("categories in the caller's order")
        << QString() << QVariantList{"3", "1"}
        << QByteArray("{\"Categories\":[\"3\",\"1\"],\"Direction\":\"1\",\"EventSubjectTypes\":null,"
                      "\"SortColumn\":\"0\",\"Types\":null}");
    // The search text a"b needs one backslash in the JSON; the rest of the escaping belongs to the
    // C++ literal.
    QTest::newRow("quotes in the search text")
        << QStringLiteral("a\"b") << QVariantList()
        << QByteArray("{\"Direction\":\"1\",\"EventSubjectTypes\":null,\"SearchString\":\"a\\\"b\","
                      "\"SortColumn\":\"0\",\"Types\":null}");
}

void TestJournalRequest::body()
{
    QFETCH(QString, search);
    QFETCH(QVariantList, categories);
    QFETCH(QByteArray, body);
    const ComputerRequest request("node-1", from, to, search, categories);
    // The comparison is byte for byte, so a change of spacing or key order fails even when the
    // JSON means the same.
    QCOMPARE(request.body(), body);
}

void TestJournalRequest::equality_data()
{
    QTest::addColumn<bool>("offsetOnly");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QVariantList>("categories");
    QTest::addColumn<QString>("computer");
    QTest::addColumn<bool>("equal");

    QTest::newRow("only the offset differs") << true << "" << QVariantList() << "node-1" << true;
    QTest::newRow("search text differs") << false << "x" << QVariantList() << "node-1" << false;
    QTest::newRow("categories differ") << false << "" << QVariantList{"1"} << "node-1" << false;
    QTest::newRow("computer differs") << false << "" << QVariantList() << "node-2" << false;
}

void TestJournalRequest::equality()
{
    QFETCH(bool, offsetOnly);
    QFETCH(QString, search);
    QFETCH(QVariantList, categories);
    QFETCH(QString, computer);
    QFETCH(bool, equal);
    const ComputerRequest a("node-1", from, to, QString(), QVariantList());
    // The dates are the same as in the first request, so each row varies just the offset, the
    // search text, the categories or the computer.
    ComputerRequest b(computer, from, to, search, categories);
    if (offsetOnly)
        b.IncOffset();
    // The offset does not count: after IncOffset one request stands at 50 and the other at 0, yet
    // they are equal. Requests for different pages of one query therefore match.
    QCOMPARE(a == b, equal);
    // The copy differs in its type alone, which shows that the type does count in the comparison.
    ComputerRequest c = a;
    c.setRequestType(NotificationRequest);
    QVERIFY(!(a == c));
}

// IncOffset moves by one page: two steps with a limit of 50 lead from 0 to 100, and the limit
// itself stays.
void TestJournalRequest::paging()
{
    ComputerRequest request("node-1", from, to, QString(), QVariantList());
    QCOMPARE(request.queryItems().value("offset").toInt(), 0);
    request.IncOffset();
    request.IncOffset();
    QCOMPARE(request.queryItems().value("offset").toInt(), 100);
    QCOMPARE(request.queryItems().value("limit").toInt(), 50);
}

void TestJournalRequest::lastEventDate_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime morning(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
    // The newest time stands in the middle of the list, so taking the last or the first event
    // would fail. 10:00:00.000 becomes 10:00:00.002.
    QTest::newRow("newest event plus 2 ms")
        << morning << QStringList{"2024-03-01T09:30:00Z", "2024-03-01T10:00:00.000Z", "2024-03-01T09:45:00Z"}
        << QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0, 2), Qt::UTC);
    // 12:00+03:00 is 09:00Z, not later than the start.
    QTest::newRow("read with its own offset")
        << morning.addSecs(30 * 60) << QStringList{"2024-03-01T12:00:00+03:00"} << morning.addSecs(30 * 60);
    // 07:00-03:00 is 10:00Z and so later than the 09:00Z start, although its clock reading is
    // earlier.
    QTest::newRow("later in another zone")
        << morning << QStringList{"2024-03-01T07:00:00-03:00"}
        << QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0, 2), Qt::UTC);
    // Neither text parses to a valid time, so the start value stands.
    QTest::newRow("unreadable times are passed over") << morning << QStringList{"soon", ""} << morning;
}

void TestJournalRequest::lastEventDate()
{
    QFETCH(QDateTime, start);
    QFETCH(QStringList, times);
    QFETCH(QDateTime, expected);
    // The start is passed as both ends of the range, so it is the initial last event date
    // whichever end the request takes it from.
    ComputerRequest request("node-1", start, start, QString(), QVariantList());
    EventList events;
    for (const QString &time : times)
        events << eventAt(time);
    request.setResult(events);
    QCOMPARE(request.lastEventDate(), expected);
    QCOMPARE(request.lastEventDate().toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    // The result keeps all events of the answer, also those that are older than the start or have
    // no readable time.
    QCOMPARE(request.getResult().size(), times.size());
}

void TestJournalRequest::emptyAnswerKeepsLastEventDate()
{
    ComputerRequest request("node-1", from, from, QString(), QVariantList());
    // The text names no zone and is read as local time, so the expected value below is a local
    // time as well.
    request.setResult(EventList{eventAt("2024-03-01T10:00:00")});
    const QDateTime moved = request.lastEventDate();
    QCOMPARE(moved, QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0, 2)));
    // An empty answer replaces the previous events but must not move the date back, or the events
    // already received would fall into the period again.
    request.setResult(EventList());
    QCOMPARE(request.lastEventDate(), moved);
    QVERIFY(request.getResult().isEmpty());
}

// isExpired does the counting itself: five calls return false, and the sixth returns true with the
// counter at 6. Calling it just to look would use up a try.
void TestJournalRequest::expiry()
{
    ComputerRequest request("node-1", from, to, QString(), QVariantList());
    for (int tick = 1; tick <= 5; ++tick)
        QVERIFY2(!request.isExpired(), qPrintable(QString::number(tick)));
    QVERIFY(request.isExpired());
    QCOMPARE(request.retryCounter(), 6);
    // Called for its side effects: taking the result marks the request completed and resets the
    // counter. The isExpired call that follows must leave the counter at 0, so a completed request
    // no longer counts tries.
    request.getResult();
    QVERIFY(request.isRequestCompleted());
    QVERIFY(!request.isExpired());
    QCOMPARE(request.retryCounter(), 0);
}

void TestJournalRequest::defaults()
{
    const ComputerRequest request;
    QVERIFY(request.isEmpty());
    QCOMPARE(request.getRequestType(), AppendRequest);
    QCOMPARE(request.limit(), 50);
    QCOMPARE(request.offset(), 0);
    QVERIFY(!request.isRequestCompleted());
    // A year is 365 days, or 366 when it spans a leap day, hence the tolerance of one.
    QVERIFY(qAbs(request.fromDate().daysTo(request.toDate()) - 365) <= 1);
    QCOMPARE(request.lastEventDate(), request.fromDate());
    QVERIFY(ComputerRequest(NotificationRequest).IsReusable());
    QVERIFY(!request.IsReusable());
}

void TestJournalRequest::eventFromAnswer()
{
    // The map is keyed by text while the answer carries the number 5, so the look-up works only if
    // the id is turned into text first. SubjectTypeID goes from 1 to "1" in the same way.
    const EventCatMap categories{{"5", EventCategory{"5", "Warning"}}};
    const QVariantMap record{{"CategoryID", 5},           {"Computer", "Recording node 1"},
                             {"ComputerID", "node-1"},    {"Subject", "Entrance"},
                             {"SubjectID", "cam-1"},      {"SubjectType", "camera"},
                             {"SubjectTypeID", 1},        {"Text", "Camera signal lost"},
                             {"Time", "2024-03-01T10:00:00.125"}};
    const Event event = Event::FromVariantMap(record, categories);
    QCOMPARE(event.categoryId, QStringLiteral("5"));
    QCOMPARE(event.categoryName, QStringLiteral("Warning"));
    QCOMPARE(event.computer, QStringLiteral("Recording node 1"));
    QCOMPARE(event.computerId, QStringLiteral("node-1"));
    QCOMPARE(event.subject, QStringLiteral("Entrance"));
    QCOMPARE(event.subjectId, QStringLiteral("cam-1"));
    QCOMPARE(event.subjectType, QStringLiteral("camera"));
    QCOMPARE(event.subjectTypeId, QStringLiteral("1"));
    QCOMPARE(event.text, QStringLiteral("Camera signal lost"));
    QCOMPARE(event.time, QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0, 125)));
    // The event one hour earlier sorts first.
    QVERIFY(eventAt("2024-03-01T09:00:00") < event);
}

// A value of -1 in utcMsecs marks text that cannot be read. In the other rows isoDate keeps the
// offset of the input and gains milliseconds when the input has none.
void TestJournalRequest::eventTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("utcMsecs");
    QTest::addColumn<QString>("isoDate");

    const qint64 tenUtc = QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("Z") << "2024-03-01T10:00:00Z" << tenUtc << "2024-03-01T10:00:00.000Z";
    // 13:00:00.500+03:00 is 10:00:00.500Z, hence tenUtc + 500.
    QTest::newRow("plus offset") << "2024-03-01T13:00:00.500+03:00" << tenUtc + 500
                                 << "2024-03-01T13:00:00.500+03:00";
    QTest::newRow("minus offset") << "2024-03-01T05:00:00-05:00" << tenUtc << "2024-03-01T05:00:00.000-05:00";
    QTest::newRow("unreadable") << "10 o'clock" << qint64(-1) << "";
}

void TestJournalRequest::eventTimes()
{
    QFETCH(QString, text);
    QFETCH(qint64, utcMsecs);
    QFETCH(QString, isoDate);
    const Event event = eventAt(text);
    if (utcMsecs < 0)
        QVERIFY(!event.time.isValid());
    else
        QCOMPARE(event.time.toMSecsSinceEpoch(), utcMsecs);
    QCOMPARE(event.toVariantMap().value("isoDate").toString(), isoDate);
}

void TestJournalRequest::eventForUserInterface()
{
    Event event = eventAt("2024-03-01T09:05:07.001");
    event.text = "Motion in zone 1";
    event.categoryName = "Motion detected";
    event.subjectId = "cam-2";
    const QVariantMap map = event.toVariantMap();
    // The full key list is compared, so an added or renamed key fails here. The outer parentheses
    // keep the commas of the list from splitting the macro arguments.
    QCOMPARE(map.keys(), (QStringList{"deviceId", "id", "isoDate", "text", "time", "type"}));
    QCOMPARE(map.value("id").toString(), QString());
    // The event has no id, yet the map holds a valid variant with empty text, not an invalid one.
    QVERIFY(map.value("id").isValid());
    // The display text has a two-digit year and drops the milliseconds, which isoDate keeps.
    QCOMPARE(map.value("time").toString(), QStringLiteral("01.03.24 09:05:07"));
    QCOMPARE(map.value("isoDate").toString(), QStringLiteral("2024-03-01T09:05:07.001"));
    QCOMPARE(map.value("text").toString(), event.text);
    QCOMPARE(map.value("type").toString(), event.categoryName);
    QCOMPARE(map.value("deviceId").toString(), QStringLiteral("cam-2"));

    ComputerRequest request("node-1", from, to, QString(), QVariantList());
    request.setResult(EventList{event, event});
    // The list starts with one entry to show that CopyToVariantList appends: one kept entry and
    // two events make 3, and the first event lands at index 1.
    QVariantList list{QStringLiteral("kept")};
    request.CopyToVariantList(list);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(1).toMap(), map);
}

// A category id that is not in the map gives an empty type, and a record without a time gives an
// empty time text.
void TestJournalRequest::unknownCategory()
{
    const EventCatMap categories{{"1", EventCategory{"1", "Information"}}};
    const Event event = Event::FromVariantMap(QVariantMap{{"CategoryID", "9"}}, categories);
    QCOMPARE(event.toVariantMap().value("type").toString(), QString());
    QCOMPARE(event.toVariantMap().value("time").toString(), QString());
}

void TestJournalRequest::categoryFromAnswer()
{
    const EventCategory category = EventCategory::FromVariantMap(QVariantMap{{"ID", 10}, {"Name", "Alarm"}});
    QCOMPARE(category.id, QStringLiteral("10"));
    QCOMPARE(category.name, QStringLiteral("Alarm"));
    const EventCategory empty = EventCategory::FromVariantMap(QVariantMap());
    QVERIFY(empty.id.isEmpty() && empty.name.isEmpty());
}

void TestJournalRequest::emptyRequestIsShared()
{
    // A failed lookup hands out a copy: whatever the caller does to it, the
    // next lookup finds the empty request again.
    JournalController controller(-1);
    ComputerRequest &missing = controller.getRequest(12345);
    QVERIFY(missing.isEmpty());
    // The writes go through the returned reference. If it referred to the shared object itself,
    // the checks below would see the new type and the event.
    missing.setRequestId(7);
    missing.setRequestType(NotificationRequest);
    missing.setResult(EventList{eventAt("2024-03-01T10:00:00")});
    QVERIFY(JournalController::m_emptyRequest.isEmpty());
    // No notification request has been added, so this look-up fails too. It must show the default
    // type, not the NotificationRequest written through the earlier reference.
    ComputerRequest &again = controller.getFirstRequest(NotificationRequest);
    QVERIFY(again.isEmpty());
    QCOMPARE(again.getRequestType(), AppendRequest);
    QVERIFY(again.getResult().isEmpty());
    QVERIFY(!controller.isAnyNotificationRequest());
}

// The guiless main creates a QCoreApplication, so this test runs without a window system.
QTEST_GUILESS_MAIN(TestJournalRequest)
#include "tst_journalrequest.moc"
