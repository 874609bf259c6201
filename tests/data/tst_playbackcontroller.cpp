// A server's archive against the simulator: records per computer, recording
// bitmaps with the fall-back to fragment lists, recording days, the replay
// pool with its time, speed, frame steps and fragment look-ups, failures and
// answers that belong to others.
#include "datafixture.h"
#include "simulatorprocess.h"

#include "core/common/configuration.h"
#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/videoapplication.h"
#include "video/core/vorlanapi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace DataFixture;

namespace {

// Keeps the order of the controller's list, so a comparison checks the order as well as the
// members.
QStringList ids(const PlaybackRecordList &records)
{
    QStringList list;
    for (const PlaybackRecordPtr &record : records)
        list << record->id();
    return list;
}


// The configuration is one object for the whole process: a value set here stays for the tests that
// follow until it is set again.
void setSetting(const QString &key, const QString &value)
{
    Configuration::instance()->getParam(key)->setValueAsVariant(value);
}

} // namespace

// The tests share one simulator, server and controller and depend on running in the order
// declared. recordsOfComputer fetches the records that later tests use, several tests check that
// data left by the one before is dropped, and the last test expires the session without opening a
// new one. A new test belongs where the state it needs already exists.
class TestPlaybackController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void recordsOfComputer();
    void recordsByKind_data();
    void recordsByKind();
    void repeatedRecordsKeepTheirObjects();
    void failedRecordsInDebugMode();
    void bitmaps();
    void bitmapNamingSomeRecords();
    void fallbackToFragmentLists();
    void fallbackWithOneFailure();
    void fallbackAllFailed();
    void strictBitmapRefusals_data();
    void strictBitmapRefusals();
    void computerWithoutRecords();
    void recordingDays();
    void recordingDaysEdges();
    void replayPool();
    void fragmentLookups();
    void poolCreationFailures_data();
    void poolCreationFailures();
    void poolWithUnreadableTime();
    void failedTimeReadKeepsTime();
    void recordsReplyRepeatsAnId();
    void othersAnswersChangeNothing();
    void inactiveServerIsRefusedAtOnce();

private:
    // Emissions of both fragmentsPulled signals, in order: a record id, or
    // "true"/"false".
    void watchPulls(PlaybackController *controller);

    // A child of the test object, which deletes it at the end.
    SimulatorProcess *m_sim = nullptr;
    MediaServerPtr m_server;
    // Taken from m_server and not deleted here; it is used only while the server is open.
    PlaybackController *m_playback = nullptr;
    // Filled by the connections made in watchPulls and emptied by cleanup, so each test and each
    // data row starts with an empty list.
    QStringList m_pulls;
};

// The settings are loaded before the server is opened. When a check in initTestCase fails, QTest
// skips the test functions, so they can use m_playback without testing it again.
void TestPlaybackController::initTestCase()
{
    loadSettings(QStringLiteral("tst_playbackcontroller"));
    m_sim = new SimulatorProcess(this);
    m_server = startAndOpen(m_sim);
    QVERIFY(m_server);
    m_playback = m_server->playbackController();
    watchPulls(m_playback);
}

void TestPlaybackController::cleanupTestCase()
{
    // Gives up the test's own pointer before the servers are closed.
    m_server.clear();
    closeAllServers();
}

// QTest calls this after every test function and every data row, also after a failed check has
// left the function early. Faults set by one test therefore never reach the next, and tests need
// not clear them at their end.
void TestPlaybackController::cleanup()
{
    m_sim->clearFaults();
    m_pulls.clear();
}

// fragmentsPulled has two overloads, so each is picked by its argument type. Both write into one
// list, which keeps their order relative to each other; two separate signal spies would lose it.
void TestPlaybackController::watchPulls(PlaybackController *controller)
{
    connect(controller, QOverload<const QString &>::of(&PlaybackController::fragmentsPulled), this,
            [this](const QString &recordId) { m_pulls << recordId; });
    connect(controller, QOverload<bool>::of(&PlaybackController::fragmentsPulled), this,
            [this](bool ok) { m_pulls << (ok ? QStringLiteral("true") : QStringLiteral("false")); });
}


void TestPlaybackController::recordsOfComputer()
{
    QSignalSpy pulled(m_playback, &PlaybackController::recordsPulled);
    // Taken before the call, so that requestsSince returns just the requests made after this
    // point.
    const int mark = logMark(*m_sim);
    m_playback->pullRecords("node-1");
    QTRY_COMPARE(pulled.count(), 1);
    // The signal carries the computer's id and whether the pull succeeded.
    QCOMPARE(pulled.first(), (QVariantList{"node-1", true}));
    const QList<QJsonObject> sent = requestsSince(*m_sim, mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(sent.first().value("path").toString(), QStringLiteral("/VorlanFacade/node-1/records"));
    // The session travels in a header, not in the query, which stays empty.
    QCOMPARE(sent.first().value("rawQuery").toString(), QString());
    QCOMPARE(header(sent.first(), "VorlanSession"), m_server->sessionId());

    // Kind 0 sets no filter.
    QCOMPARE(ids(m_playback->records(0)), (QStringList{"rec-cam-1", "rec-cam-2", "rec-mic-1"}));
    const PlaybackRecordPtr entrance = m_playback->record("rec-cam-1");
    QVERIFY(entrance);
    QCOMPARE(entrance->type(), DeviceTypeCamera);
    QCOMPARE(entrance->computer(), QStringLiteral("node-1"));
    QCOMPARE(entrance->name(), QStringLiteral("Entrance"));
    QCOMPARE(entrance->source(), QStringLiteral("cam-1"));
    QCOMPARE(entrance->stream(), QStringLiteral("main"));
    QCOMPARE(m_playback->record("rec-mic-1")->type(), DeviceTypeMicrophone);
    // Looks the record up by its device id, mic-1, instead of its record id. Both ways must lead
    // to the same object.
    QCOMPARE(m_playback->recordBySource("mic-1"), m_playback->record("rec-mic-1"));
    // Records of node-2 have not been pulled yet, so both kinds of look-up return a null pointer.
    QVERIFY(!m_playback->recordBySource("cam-3"));
    QVERIFY(!m_playback->record("rec-cam-3"));

    m_playback->pullRecords("node-2");
    QTRY_COMPARE(pulled.count(), 2);
    // The second pull adds to the first instead of replacing it. The joint list is in id order,
    // with rec-mic-1 of node-1 after the cameras of node-2, and is not grouped by computer or
    // pull.
    QCOMPARE(ids(m_playback->records(0)),
             (QStringList{"rec-cam-1", "rec-cam-2", "rec-cam-3", "rec-cam-4", "rec-mic-1", "rec-mic-2"}));
}

void TestPlaybackController::recordsByKind_data()
{
    QTest::addColumn<int>("kinds");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all") << 0 << QStringList{"rec-cam-1", "rec-cam-2", "rec-cam-3", "rec-cam-4", "rec-mic-1",
                                             "rec-mic-2"};
    QTest::newRow("cameras") << int(DeviceTypeCamera)
                             << QStringList{"rec-cam-1", "rec-cam-2", "rec-cam-3", "rec-cam-4"};
    QTest::newRow("microphones") << int(DeviceTypeMicrophone) << QStringList{"rec-mic-1", "rec-mic-2"};
    // The kind does not work as a mask that admits either bit: the two kinds combined match no
    // record.
    QTest::newRow("both bits select nothing") << int(DeviceTypeCamera | DeviceTypeMicrophone) << QStringList();
}

void TestPlaybackController::recordsByKind()
{
    QFETCH(int, kinds);
    QFETCH(QStringList, expected);
    // The expected lists span both computers although node-2 is passed here. The rows also rely on
    // recordsOfComputer having pulled both.
    QCOMPARE(ids(m_playback->records(Devices(kinds), "node-2")), expected);
}

void TestPlaybackController::repeatedRecordsKeepTheirObjects()
{
    // The pointer is kept to compare identity: a repeated pull must leave the same object in
    // place, so that pointers handed out earlier still refer to the current record.
    const PlaybackRecordPtr before = m_playback->record("rec-cam-2");
    QSignalSpy pulled(m_playback, &PlaybackController::recordsPulled);
    m_playback->pullRecords("node-1");
    QTRY_COMPARE(pulled.count(), 1);
    QCOMPARE(m_playback->record("rec-cam-2"), before);
    // The computer keeps its known records, so its recording data can be
    // fetched again.
    const int mark = logMark(*m_sim);
    m_playback->pullFragments("node-1", QDateTime::currentDateTime().addSecs(-3600), QDateTime::currentDateTime());
    QTRY_COMPARE(m_pulls, QStringList{"true"});
    // One request, addressed to the first record, serves the whole computer.
    QCOMPARE(requestsSince(*m_sim, mark, "/VorlanFacade/node-1/rec-cam-1/fragments").size(), 1);
}

// In debug mode a failed pull is reported twice, first with false and then with true for the same
// computer. With the mode off, only the failure is reported.
void TestPlaybackController::failedRecordsInDebugMode()
{
    // The fault is set once and meets both pulls below, as it stays until cleanup.
    failPath(*m_sim, "GET", "/VorlanFacade/node-2/records", 500, "archive offline");
    QSignalSpy pulled(m_playback, &PlaybackController::recordsPulled);
    setSetting("Common.DebugMode", "true");
    m_playback->pullRecords("node-2");
    QTRY_COMPARE(pulled.count(), 2);
    QCOMPARE(pulled.at(0), (QVariantList{"node-2", false}));
    QCOMPARE(pulled.at(1), (QVariantList{"node-2", true}));
    // Switches the mode off for the second half and for the tests that follow, which share the
    // setting.
    setSetting("Common.DebugMode", "false");
    m_playback->pullRecords("node-2");
    QTRY_COMPARE(pulled.count(), 3);
    // Gives a surplus signal time to arrive; without the wait the count could be right merely
    // because it was read too early.
    QTest::qWait(50);
    QCOMPARE(pulled.count(), 3);
    QCOMPARE(pulled.at(2), (QVariantList{"node-2", false}));
    QVERIFY(m_playback->record("rec-cam-3")); // known records stay
}

void TestPlaybackController::bitmaps()
{
    const QDateTime to = QDateTime::currentDateTime();
    const QDateTime from = to.addDays(-1);
    // One picture for a record of each computer, so that the pull of node-1 can be seen to drop
    // its own and leave the other.
    m_playback->setLine("rec-cam-1", QImage(3000, 24, QImage::Format_ARGB32));
    m_playback->setLine("rec-cam-3", QImage(3000, 24, QImage::Format_ARGB32));
    const int mark = logMark(*m_sim);
    // The picture checks that follow run before control returns to the event loop, so they show
    // what the call itself does and not what the reply does.
    m_playback->pullFragments("node-1", from, to);
    // The pictures of the computer pulled are dropped at once; the other
    // computer's stay until its own data comes.
    QVERIFY(m_playback->line("rec-cam-1").isNull());
    QVERIFY(!m_playback->line("rec-cam-3").isNull());
    QTRY_COMPARE(m_pulls, QStringList{"true"});

    const QList<QJsonObject> sent = requestsSince(*m_sim, mark);
    // A single POST covers all three records: the path names the first one and the body lists
    // every source of the computer.
    QCOMPARE(sent.size(), 1);
    const QJsonObject &request = sent.first();
    QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(request.value("path").toString(), QStringLiteral("/VorlanFacade/node-1/rec-cam-1/fragments"));
    QCOMPARE(queryItems(request), (QStringList{"from=" + from.toString(Qt::ISODateWithMs),
                                               "to=" + to.toString(Qt::ISODateWithMs)}));
    QCOMPARE(header(request, "Content-Type"), QStringLiteral("application/json"));
    QCOMPARE(header(request, "VorlanSession"), m_server->sessionId());
    // The text is compared exactly, with its four-space indent, sorted keys and final newline.
    // PixelWidth sets the size of the answer: 3000 columns at two bits make the 6000 bits checked
    // below.
    QCOMPARE(request.value("body").toString(), QStringLiteral("{\n"
                                                              "    \"PixelWidth\": 3000,\n"
                                                              "    \"Sources\": [\n"
                                                              "        {\n"
                                                              "            \"ComputerId\": \"node-1\",\n"
                                                              "            \"SourceId\": \"rec-cam-1\"\n"
                                                              "        },\n"
                                                              "        {\n"
                                                              "            \"ComputerId\": \"node-1\",\n"
                                                              "            \"SourceId\": \"rec-cam-2\"\n"
                                                              "        },\n"
                                                              "        {\n"
                                                              "            \"ComputerId\": \"node-1\",\n"
                                                              "            \"SourceId\": \"rec-mic-1\"\n"
                                                              "        }\n"
                                                              "    ]\n"
                                                              "}\n"));

    // Two bits a column; the last two hours are one continuous recording,
    // which sets the first bit of each of their pairs.
    for (const QString &id : {"rec-cam-1", "rec-cam-2", "rec-mic-1"}) {
        const QBitArray bits = m_playback->record(id)->fragmentsImg();
        QCOMPARE(bits.size(), 6000);
        // One day over 3000 columns is 28.8 seconds a column, so the last two hours take 250
        // columns, from 2750 to 2999. The loop keeps a margin of 50 columns at the start and 10 at
        // the end, so small differences in timing or rounding do not matter.
        for (int column = 2800; column < 2990; ++column) {
            QVERIFY2(bits.testBit(2 * column), qPrintable(QString("%1 column %2").arg(id).arg(column)));
            QVERIFY(!bits.testBit(2 * column + 1));
        }
        // With a bitmap the fragment list stays empty; a record holds its data in one form or the
        // other.
        QVERIFY(m_playback->record(id)->fragments().isEmpty());
    }
    // The record belongs to node-2, which was not pulled.
    QVERIFY(m_playback->record("rec-cam-3")->fragmentsImg().isEmpty());
}

void TestPlaybackController::bitmapNamingSomeRecords()
{
    // The answer covers one of the three records asked for and one the controller does not know.
    // The unknown one is passed over, and the pull still counts as successful.
    answerPath(*m_sim, "POST", "/VorlanFacade/node-1/rec-cam-1/fragments",
               QJsonArray{QJsonObject{{"SourceId", "rec-cam-2"}, {"Base64BitMap", "gA=="}},
                          QJsonObject{{"SourceId", "rec-unknown"}, {"Base64BitMap", "AQ=="}}});
    // A precondition left by the bitmaps test: without old data here, the check for an empty
    // bitmap at the end would prove nothing.
    QVERIFY(!m_playback->record("rec-cam-1")->fragmentsImg().isEmpty());
    m_playback->pullFragments("node-1", QDateTime::currentDateTime().addDays(-2), QDateTime::currentDateTime());
    QTRY_COMPARE(m_pulls, QStringList{"true"});
    const QBitArray named = m_playback->record("rec-cam-2")->fragmentsImg();
    // The length follows the answer and not the width asked for: 8 bits here against 6000 in the
    // bitmaps test.
    QCOMPARE(named.size(), 8);
    QCOMPARE(named.count(true), 1);
    QVERIFY(named.testBit(7));
    // Data of the previous range does not pass for this one.
    QVERIFY(m_playback->record("rec-cam-1")->fragmentsImg().isEmpty());
    // Both records missing from the answer end up without a bitmap.
    QVERIFY(m_playback->record("rec-mic-1")->fragmentsImg().isEmpty());
}

void TestPlaybackController::fallbackToFragmentLists()
{
    // Only the POST fails. The GET on the same path still answers, and that is what the fall-back
    // uses.
    failPath(*m_sim, "POST", "/VorlanFacade/node-1/rec-cam-1/fragments", 500, "no bitmaps here");
    const QDateTime to = QDateTime::currentDateTime();
    const QDateTime from = to.addDays(-1);
    const int mark = logMark(*m_sim);
    m_playback->pullFragments("node-1", from, to);
    // Each record reports its own id when its list arrives, and one "true" closes the whole pull.
    // A listener can draw record by record and still knows when all is done.
    QTRY_COMPARE(m_pulls, (QStringList{"rec-cam-1", "rec-cam-2", "rec-mic-1", "true"}));

    QStringList paths;
    for (const QJsonObject &request : requestsSince(*m_sim, mark)) {
        paths << request.value("method").toString() + ' ' + request.value("path").toString();
        // The single requests repeat the range of the refused bitmap request and have no body.
        if (request.value("method").toString() == "GET") {
            QCOMPARE(queryItems(request), (QStringList{"from=" + from.toString(Qt::ISODateWithMs),
                                                       "to=" + to.toString(Qt::ISODateWithMs)}));
            QCOMPARE(request.value("body").toString(), QString());
        }
    }
    // The lists are asked for only after the bitmap request, one for each record, in the order of
    // the records.
    QCOMPARE(paths, (QStringList{"POST /VorlanFacade/node-1/rec-cam-1/fragments",
                                 "GET /VorlanFacade/node-1/rec-cam-1/fragments",
                                 "GET /VorlanFacade/node-1/rec-cam-2/fragments",
                                 "GET /VorlanFacade/node-1/rec-mic-1/fragments"}));
    for (const QString &id : {"rec-cam-1", "rec-cam-2", "rec-mic-1"}) {
        const PlaybackRecordPtr record = m_playback->record(id);
        // Any bitmap from an earlier range is gone, so old and new data are not mixed.
        QVERIFY(record->fragmentsImg().isEmpty());
        const PlaybackRecord::FragmentList fragments = record->fragments();
        QVERIFY(!fragments.isEmpty());
        // The fragments come newest first, and no two share a start time, as the comparison is
        // strict.
        for (int i = 1; i < fragments.size(); ++i)
            QVERIFY(fragments.at(i - 1).begin > fragments.at(i).begin);
        QVERIFY(fragments.first().end.isValid());
        QVERIFY(fragments.first().color == 1 || fragments.first().color == 2);
        QVERIFY(fragments.first().type == "Continuous" || fragments.first().type == "Alarm");
    }
}

void TestPlaybackController::fallbackWithOneFailure()
{
    failPath(*m_sim, "POST", "/VorlanFacade/node-1/rec-cam-1/fragments", 500, "no bitmaps here");
    failPath(*m_sim, "GET", "/VorlanFacade/node-1/rec-cam-2/fragments", 500, "disk error");
    // The list left by the fall-back test before this one; it has to be there for the later check
    // to show that a failure drops it.
    QVERIFY(!m_playback->record("rec-cam-2")->fragments().isEmpty());
    m_playback->pullFragments("node-1", QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime());
    // The failed record reports "false" in its place instead of its id. The closing value is still
    // "true", because the other two lists arrived.
    QTRY_COMPARE(m_pulls, (QStringList{"rec-cam-1", "false", "rec-mic-1", "true"}));
    // The old list is dropped and not kept, as it belongs to another range.
    QVERIFY(m_playback->record("rec-cam-2")->fragments().isEmpty());
    QVERIFY(!m_playback->record("rec-cam-1")->fragments().isEmpty());
}

void TestPlaybackController::fallbackAllFailed()
{
    failPath(*m_sim, "POST", "/VorlanFacade/node-1/rec-cam-1/fragments", 500, "no bitmaps here");
    // The prefix rule makes every GET below node-1 fail. It names GET alone, so the bitmap POST
    // needs its own fault above.
    m_sim->control("POST", "faults/path",
                   QJsonObject{{"path", "/VorlanFacade/node-1/"}, {"prefix", true}, {"method", "GET"},
                               {"status", 500}, {"error", "archive offline"}});
    m_playback->pullFragments("node-1", QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime());
    // Three values for the three records and a fourth for the pull as a whole, which is "false"
    // only when no list could be fetched.
    QTRY_COMPARE(m_pulls, (QStringList{"false", "false", "false", "false"}));
    // Waits for a possible fifth signal before counting again.
    QTest::qWait(50);
    QCOMPARE(m_pulls.size(), 4);
}

// Each name is passed to the simulator as the check it is to fail, and each row runs as a test of
// its own with cleanup in between.
void TestPlaybackController::strictBitmapRefusals_data()
{
    QTest::addColumn<QString>("check");
    for (const char *check : {"contentType", "missingItems", "firstSource", "unknownSource", "repeatedItem"})
        QTest::newRow(check) << QString::fromLatin1(check);
}

// A bitmap request that a strict server refuses counts as failed: the
// fragment lists are fetched instead. Unforced, the same request passes.
void TestPlaybackController::strictBitmapRefusals()
{
    QFETCH(QString, check);
    const QString bitmapPath = QStringLiteral("/VorlanFacade/node-1/rec-cam-1/fragments");
    refuseStrictly(*m_sim, check, bitmapPath);
    const QDateTime to = QDateTime::currentDateTime();
    m_playback->pullFragments("node-1", to.addDays(-1), to);
    // The same sequence as after a server error: a refusal leads to the fall-back and is not
    // reported as the end of the pull.
    QTRY_COMPARE(m_pulls, (QStringList{"rec-cam-1", "rec-cam-2", "rec-mic-1", "true"}));
    QVERIFY(m_playback->record("rec-cam-1")->fragmentsImg().isEmpty());

    // Cleared by hand, since cleanup runs only after the whole row.
    m_pulls.clear();
    // Nothing is reset on the simulator in between, so the forced refusal applied to one request
    // only.
    m_playback->pullFragments("node-1", to.addDays(-2), to);
    QTRY_COMPARE(m_pulls, QStringList{"true"});
    QVERIFY(!m_playback->record("rec-cam-1")->fragmentsImg().isEmpty());
}

void TestPlaybackController::computerWithoutRecords()
{
    // A picture of some other record, to show that a pull for an unknown computer leaves the rest
    // alone.
    m_playback->setLine("rec-cam-4", QImage(10, 10, QImage::Format_ARGB32));
    const int mark = logMark(*m_sim);
    m_playback->pullFragments("node-9", QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime());
    // Compared without waiting: the signal is emitted inside pullFragments itself. A caller has to
    // be ready for it before the call returns.
    QCOMPARE(m_pulls, QStringList{"true"}); // at once
    QVERIFY(!m_playback->line("rec-cam-4").isNull());
    QTest::qWait(50);
    // There is nothing to ask for, so no request goes out, yet the pull is reported as successful.
    QCOMPARE(requestsSince(*m_sim, mark).size(), 0);
}

void TestPlaybackController::recordingDays()
{
    QSignalSpy pulled(m_playback, &PlaybackController::recordsOnDaysPulled);
    const QDateTime now = QDateTime::currentDateTime();
    // Midnight in UTC, three days back up to tomorrow, so today lies inside the range. The UTC
    // zone serves to show that it is left out of the query text.
    const QDateTime from(now.date().addDays(-3), QTime(0, 0), Qt::UTC);
    const QDateTime to(now.date().addDays(1), QTime(0, 0), Qt::UTC);
    const int mark = logMark(*m_sim);
    // The unknown id in the middle is skipped without a request and without failing the pull.
    // Three ids therefore give two requests, each addressed to the computer that holds the record.
    m_playback->pullRecordsOnDays({"rec-cam-1", "rec-none", "rec-cam-3"}, from, to);
    QTRY_COMPARE(pulled.count(), 1);
    // One signal is expected for the whole pull and not one for each record; the wait would let a
    // second one show up.
    QTest::qWait(50);
    QCOMPARE(pulled.count(), 1);

    const QList<QJsonObject> sent = requestsSince(*m_sim, mark);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).value("path").toString(), QStringLiteral("/VorlanFacade/node-1/rec-cam-1/RecordingsOnDays"));
    QCOMPARE(sent.at(1).value("path").toString(), QStringLiteral("/VorlanFacade/node-2/rec-cam-3/RecordingsOnDays"));
    for (const QJsonObject &request : sent) {
        QCOMPARE(request.value("method").toString(), QStringLiteral("GET"));
        // Clock readings of the range, without their zone.
        QCOMPARE(queryItems(request), (QStringList{"from=" + from.date().toString(Qt::ISODate) + "T00:00:00.000",
                                                   "to=" + to.date().toString(Qt::ISODate) + "T00:00:00.000"}));
    }
    const QList<QDate> days = m_playback->recordsOnDays();
    QVERIFY(!days.isEmpty());
    // Both records can have recordings on the same day. A set as large as the list proves that
    // shared days are merged.
    QCOMPARE(QSet<QDate>(days.begin(), days.end()).size(), days.size());
    QVERIFY(m_playback->containsRecords(now));
    // Thirty days back lies outside the range pulled.
    QVERIFY(!m_playback->containsRecords(now.addDays(-30)));
}

void TestPlaybackController::recordingDaysEdges()
{
    QSignalSpy pulled(m_playback, &PlaybackController::recordsOnDaysPulled);
    const int mark = logMark(*m_sim);
    m_playback->pullRecordsOnDays(QStringList(), QDateTime::currentDateTime().addDays(-1),
                                  QDateTime::currentDateTime());
    // Without ids there is nothing to wait for: the signal comes during the call, and the days of
    // the test before are already cleared.
    QCOMPARE(pulled.count(), 1); // at once
    QVERIFY(m_playback->recordsOnDays().isEmpty());

    // A failed request counts as a record without days.
    failPath(*m_sim, "GET", "/VorlanFacade/node-1/rec-cam-1/RecordingsOnDays", 500, "busy");
    // Four texts give two days: the first two fall on 1 March and are merged, 00:30 on the next
    // day counts as 2 March, and "never" is no date and is left out.
    answerPath(*m_sim, "GET", "/VorlanFacade/node-1/rec-cam-2/RecordingsOnDays",
               QJsonArray{"2024-03-01T10:00:00", "2024-03-01T23:00:00", "2024-03-02T00:30:00", "never"});
    m_playback->pullRecordsOnDays({"rec-cam-1", "rec-cam-2"}, QDateTime::currentDateTime().addDays(-1),
                                  QDateTime::currentDateTime());
    QTRY_COMPARE(pulled.count(), 2);
    QCOMPARE(m_playback->recordsOnDays(), (QList<QDate>{QDate(2024, 3, 1), QDate(2024, 3, 2)}));
    // The mark was taken before both pulls, so this also shows that the pull without ids sent
    // nothing.
    QCOMPARE(requestsSince(*m_sim, mark).size(), 2);
}

void TestPlaybackController::replayPool()
{
    const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
    // Creating a pool takes its start time from this setting. The text is written without
    // milliseconds, which is why the request below ends in ".000".
    setSetting("View.LastPlayer.Pos", start.toString(Qt::ISODate));
    QSignalSpy created(m_playback, &PlaybackController::replayPoolCreated);
    QSignalSpy destroyed(m_playback, &PlaybackController::replayPoolDestroyed);
    QSignalSpy timeGot(m_playback, &PlaybackController::replayTimeGot);
    // Collects the numbers of all requests that finish during the test, for the check further down
    // that their results are gone.
    QSignalSpy finished(vorlan::Api::instance(), &vorlan::Api::finished);
    QVERIFY(m_playback->poolId().isEmpty());

    // Frame steps need a pool.
    int mark = logMark(*m_sim);
    // Without a pool both steps return without sending anything.
    m_playback->next();
    m_playback->prev();
    QTest::qWait(50);
    QCOMPARE(requestsSince(*m_sim, mark).size(), 0);

    m_playback->createReplayPool();
    QTRY_COMPARE(created.count(), 1);
    QCOMPARE(created.first().first().toBool(), true);
    const QString pool = m_playback->poolId();
    QVERIFY2(pool.startsWith("pool-"), qPrintable(pool));
    QList<QJsonObject> sent = requestsSince(*m_sim, mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(sent.first().value("path").toString(), QStringLiteral("/VorlanFacade/replay"));
    // The start time travels in the query, and the body stays empty.
    QCOMPARE(queryItems(sent.first()), QStringList{"time=" + start.toString(Qt::ISODate) + ".000"});
    QCOMPARE(sent.first().value("body").toString(), QString());

    // Time with an offset: the plus sign and colons travel percent-encoded.
    const QDateTime jump = QDateTime::currentDateTimeUtc().addSecs(-1800).toOffsetFromUtc(3 * 3600);
    mark = logMark(*m_sim);
    // The calls follow each other without waiting for replies. The requests must still reach the
    // server in this order, which the checks by index below rely on.
    m_playback->setReplayTime(jump);
    m_playback->setReplaySpeed(0.5);
    m_playback->setReplaySpeed(0);
    m_playback->next();
    m_playback->prev();
    m_playback->getReplayTime();
    QTRY_COMPARE(timeGot.count(), 1);
    // The reply to the time request does not by itself prove that all six requests are in the log,
    // so this waits for them.
    sent = waitForRequests(*m_sim, mark, QString(), 6);
    QCOMPARE(sent.size(), 6);
    const QString poolPath = "/VorlanFacade/replay/" + pool;
    QCOMPARE(sent.at(0).value("method").toString(), QStringLiteral("PUT"));
    QCOMPARE(sent.at(0).value("path").toString(), poolPath + "/time");
    const QString jumpText = jump.toString(Qt::ISODateWithMs);
    // The raw query is compared before decoding. A bare plus sign is commonly read as a space in a
    // query, which would spoil an offset like +03:00.
    QCOMPARE(sent.at(0).value("rawQuery").toString(),
             "time=" + QString::fromLatin1(QUrl::toPercentEncoding(jumpText)));
    QVERIFY(sent.at(0).value("rawQuery").toString().contains("%2B03%3A00"));
    QCOMPARE(itemValue(sent.at(0), "time"), jumpText);
    QCOMPARE(sent.at(1).value("path").toString(), poolPath + "/speed");
    // The speed is written in its short form: 0.5 and 0, without padding zeros.
    QCOMPARE(sent.at(1).value("rawQuery").toString(), QStringLiteral("speed=0.5"));
    QCOMPARE(sent.at(2).value("rawQuery").toString(), QStringLiteral("speed=0"));
    QCOMPARE(sent.at(3).value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(sent.at(3).value("path").toString(), poolPath + "/move/NextFrame");
    QCOMPARE(sent.at(4).value("path").toString(), poolPath + "/move/PreviousFrame");
    QCOMPARE(sent.at(5).value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(sent.at(5).value("path").toString(), poolPath + "/time");
    for (const QJsonObject &request : sent)
        QCOMPARE(header(request, "VorlanSession"), m_server->sessionId());

    // Speed 0 and the two steps leave the pool where it was jumped to.
    QVERIFY(m_playback->replayTime().isValid());
    // A few seconds of slack are allowed; a pool that had ignored the jump would be about half an
    // hour away.
    QVERIFY2(qAbs(m_playback->replayTime().secsTo(jump)) < 5, qPrintable(m_playback->replayTime().toString()));
    // Replies nobody reads are released.
    for (const QList<QVariant> &report : finished)
        QVERIFY(!vorlan::Api::instance()->getResult(report.first().toInt()).isValid());

    mark = logMark(*m_sim);
    m_playback->desproyReplayPool();
    QTRY_COMPARE(destroyed.count(), 1);
    QCOMPARE(destroyed.first().first().toBool(), true);
    // The id is cleared once the deletion has succeeded.
    QVERIFY(m_playback->poolId().isEmpty());
    sent = requestsSince(*m_sim, mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("method").toString(), QStringLiteral("DELETE"));
    QCOMPARE(sent.first().value("path").toString(), poolPath);

    // Deleting the same pool again fails and reports it.
    m_playback->desproyReplayPool();
    QTRY_COMPARE(destroyed.count(), 2);
    QCOMPARE(destroyed.last().first().toBool(), false);
}

// A look-up needs both a pool and an earlier successful check. Its return value tells only whether
// a request was sent; the answer comes by signal, with a success flag and the time as text.
void TestPlaybackController::fragmentLookups()
{
    QSignalSpy created(m_playback, &PlaybackController::replayPoolCreated);
    QSignalSpy available(m_playback, &PlaybackController::fragmentsAvailable);
    QSignalSpy nextRecv(m_playback, &PlaybackController::nextFragmentRecv);
    QSignalSpy prevRecv(m_playback, &PlaybackController::prevFragmentRecv);
    // Six hours back, so that there can be a fragment on either side of the position; both
    // look-ups below have to succeed.
    setSetting("View.LastPlayer.Pos", QDateTime::currentDateTime().addSecs(-6 * 3600).toString(Qt::ISODate));
    m_playback->createReplayPool();
    QTRY_COMPARE(created.count(), 1);
    const QString pool = m_playback->poolId();

    int mark = logMark(*m_sim);
    // Having a pool is not enough: until a check has succeeded, both look-ups return false and
    // send nothing.
    QVERIFY(!m_playback->isFragmentsAvailable());
    QVERIFY(!m_playback->nextFragment());
    QVERIFY(!m_playback->prevFragment());
    QTest::qWait(50);
    QCOMPARE(requestsSince(*m_sim, mark).size(), 0);

    m_playback->checkFragmentsAvailable();
    QTRY_COMPARE(available.count(), 1);
    QCOMPARE(available.first().first().toBool(), true);
    QVERIFY(m_playback->nextFragment());
    QVERIFY(m_playback->prevFragment());
    QTRY_COMPARE(nextRecv.count(), 1);
    QTRY_COMPARE(prevRecv.count(), 1);
    QCOMPARE(nextRecv.first().first().toBool(), true);
    QCOMPARE(prevRecv.first().first().toBool(), true);
    // The signal hands the time over as text, so it is parsed here to compare the two directions.
    const QDateTime next = QDateTime::fromString(nextRecv.first().at(1).toString(), Qt::ISODate);
    const QDateTime prev = QDateTime::fromString(prevRecv.first().at(1).toString(), Qt::ISODate);
    QVERIFY2(next.isValid(), qPrintable(nextRecv.first().at(1).toString()));
    QVERIFY(prev.isValid());
    QVERIFY(prev < next);

    const QList<QJsonObject> sent = requestsSince(*m_sim, mark);
    QCOMPARE(sent.size(), 3);
    const QString poolPath = "/VorlanFacade/replay/" + pool + "/getfragmenttime/";
    // The availability check is itself a ClosestNext look-up, so three calls give two requests to
    // that path and one to ClosestPrevious.
    QCOMPARE(sent.at(0).value("path").toString(), poolPath + "ClosestNext");
    QCOMPARE(sent.at(1).value("path").toString(), poolPath + "ClosestNext");
    QCOMPARE(sent.at(2).value("path").toString(), poolPath + "ClosestPrevious");
    for (const QJsonObject &request : sent) {
        QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
        QCOMPARE(request.value("rawQuery").toString(), QString());
    }

    // A look-up the server cannot answer.
    failPath(*m_sim, "POST", poolPath + "ClosestPrevious", 404, "no recorded fragment in that direction");
    // Returns true although the look-up will fail, because the request did go out. The failure
    // follows as false with an empty text.
    QVERIFY(m_playback->prevFragment());
    QTRY_COMPARE(prevRecv.count(), 2);
    QCOMPARE(prevRecv.last(), (QVariantList{false, QString()}));
    // An "error" object with status 200 is no time either.
    failPath(*m_sim, "POST", poolPath + "ClosestNext", 200, "index rebuilding");
    QVERIFY(m_playback->nextFragment());
    QTRY_COMPARE(nextRecv.count(), 2);
    QCOMPARE(nextRecv.last(), (QVariantList{false, QString()}));

    // A failed check stops the look-ups until a later one succeeds.
    m_playback->checkFragmentsAvailable();
    QTRY_COMPARE(available.count(), 2);
    QCOMPARE(available.last().first().toBool(), false);
    QVERIFY(!m_playback->nextFragment());
    // Clearing the fault alone changes nothing in the controller; the new check is what allows
    // look-ups again.
    m_sim->clearFaults();
    m_playback->checkFragmentsAvailable();
    QTRY_COMPARE(available.count(), 3);
    QVERIFY(m_playback->nextFragment());
    QTRY_COMPARE(nextRecv.count(), 3);

    // Leaves the controller without a pool for the next test.
    m_playback->resetPoolId();
    QVERIFY(m_playback->poolId().isEmpty());
}

// The body and error columns are alternatives: a filled body is sent as it stands, an empty one
// makes the test use the error text. The first three rows answer 200 but hold no usable id, so the
// status alone must not count as success.
void TestPlaybackController::poolCreationFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty string") << 200 << "\"\"" << "";
    QTest::newRow("one quote") << 200 << "\"" << "";
    QTest::newRow("blank") << 200 << " \n" << "";
    QTest::newRow("error object") << 200 << "" << "no free pool";
    QTest::newRow("status 500") << 500 << "" << "no free pool";
}

void TestPlaybackController::poolCreationFailures()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, error);
    QJsonObject rule{{"path", "/VorlanFacade/replay"}, {"method", "POST"}, {"status", status}};
    if (!body.isEmpty())
        rule.insert("body", body);
    else
        rule.insert("error", error);
    m_sim->control("POST", "faults/path", rule);

    QSignalSpy created(m_playback, &PlaybackController::replayPoolCreated);
    // Forgets any pool still held, since a held pool would turn the reported result into true.
    m_playback->resetPoolId();
    m_playback->createReplayPool();
    QTRY_COMPARE(created.count(), 1);
    QCOMPARE(created.first().first().toBool(), false);
    QVERIFY(m_playback->poolId().isEmpty());

    // With an older pool held, a failed creation still reports a pool.
    m_sim->clearFaults();
    // The flag tells whether the controller has a pool afterwards, not whether this request
    // succeeded. The first creation gives it a pool, the second fails under the same fault, and
    // the old id stays and is reported with true.
    m_playback->createReplayPool();
    QTRY_COMPARE(created.count(), 2);
    const QString held = m_playback->poolId();
    QVERIFY(!held.isEmpty());
    m_sim->control("POST", "faults/path", rule);
    m_playback->createReplayPool();
    QTRY_COMPARE(created.count(), 3);
    QCOMPARE(created.last().first().toBool(), true);
    QCOMPARE(m_playback->poolId(), held);
    m_playback->resetPoolId();
}

// A stored start time that does not parse goes out as an empty "time",
// which a strict server refuses: the creation is reported failed.
void TestPlaybackController::poolWithUnreadableTime()
{
    const QString key = QStringLiteral("View.LastPlayer.Pos");
    // Kept so that the shared setting can be put back.
    const QString stored = Configuration::instance()->getParam(key)->valueAsVariant().toString();
    setSetting(key, QStringLiteral("not a time"));
    QSignalSpy created(m_playback, &PlaybackController::replayPoolCreated);
    const int mark = logMark(*m_sim);
    m_playback->resetPoolId();
    m_playback->createReplayPool();
    QTRY_COMPARE(created.count(), 1);
    // Restored as soon as the signal has come and before the results are checked: a failed check
    // leaves the function and would otherwise hand the bad value to the tests that follow.
    setSetting(key, stored);
    QCOMPARE(created.first().first().toBool(), false);
    QVERIFY(m_playback->poolId().isEmpty());
    const QList<QJsonObject> sent = requestsSince(*m_sim, mark, "/VorlanFacade/replay");
    QCOMPARE(sent.size(), 1);
    // The key is sent with an empty value; the request is neither held back nor sent without it.
    QCOMPARE(queryItems(sent.first()), QStringList{"time="});

    // With the old setting back, the same call succeeds, so the unreadable time was the cause.
    m_playback->createReplayPool();
    QTRY_COMPARE(created.count(), 2);
    QCOMPARE(created.last().first().toBool(), true);
    m_playback->resetPoolId();
}

// Two kinds of bad answer end differently. An error status keeps the last known time, while a 200
// whose text is no time replaces it with an invalid one. Both emit replayTimeGot, so a listener
// has to check the time itself.
void TestPlaybackController::failedTimeReadKeepsTime()
{
    QSignalSpy created(m_playback, &PlaybackController::replayPoolCreated);
    QSignalSpy timeGot(m_playback, &PlaybackController::replayTimeGot);
    m_playback->createReplayPool();
    QTRY_COMPARE(created.count(), 1);
    // Fetches a real time first, so that there is a value to keep.
    m_playback->getReplayTime();
    QTRY_COMPARE(timeGot.count(), 1);
    const QDateTime known = m_playback->replayTime();
    QVERIFY(known.isValid());

    failPath(*m_sim, "GET", "/VorlanFacade/replay/" + m_playback->poolId() + "/time", 500, "pool busy");
    m_playback->getReplayTime();
    QTRY_COMPARE(timeGot.count(), 2);
    QCOMPARE(m_playback->replayTime(), known);
    m_sim->control("POST", "faults/path",
                   QJsonObject{{"path", "/VorlanFacade/replay/" + m_playback->poolId() + "/time"},
                               {"method", "GET"}, {"status", 200}, {"body", "\"soon\""}});
    m_playback->getReplayTime();
    QTRY_COMPARE(timeGot.count(), 3);
    QVERIFY(!m_playback->replayTime().isValid());
    m_playback->resetPoolId();
}

void TestPlaybackController::recordsReplyRepeatsAnId()
{
    // Four entries for three ids: one repeated within the answer, one known from earlier pulls
    // with a new name and kind, and one of a kind that is neither video nor audio.
    answerPath(*m_sim, "GET", "/VorlanFacade/node-2/records",
               QJsonArray{QJsonObject{{"ID", "rec-new"}, {"Name", "first"}, {"Type", "Video"}, {"Computer", "node-2"}},
                          QJsonObject{{"ID", "rec-new"}, {"Name", "second"}, {"Type", "Audio"}},
                          QJsonObject{{"ID", "rec-cam-3"}, {"Name", "renamed"}, {"Type", "Audio"}},
                          QJsonObject{{"ID", "rec-odd"}, {"Type", "Picture"}, {"Computer", "node-2"}}});
    QSignalSpy pulled(m_playback, &PlaybackController::recordsPulled);
    m_playback->pullRecords("node-2");
    QTRY_COMPARE(pulled.count(), 1);
    // The first entry with an id wins, and the second is ignored along with its name and kind.
    QCOMPARE(m_playback->record("rec-new")->name(), QStringLiteral("first"));
    QCOMPARE(m_playback->record("rec-new")->type(), DeviceTypeCamera);
    // A record known from an earlier pull keeps its name and kind; the answer does not update it.
    QCOMPARE(m_playback->record("rec-cam-3")->name(), QStringLiteral("Warehouse"));
    QCOMPARE(m_playback->record("rec-cam-3")->type(), DeviceTypeCamera);
    // A kind of its own: listed among all records, not among cameras.
    QVERIFY(ids(m_playback->records(0)).contains("rec-odd"));
    QVERIFY(!ids(m_playback->records(DeviceTypeCamera)).contains("rec-odd"));

    const int mark = logMark(*m_sim);
    // Shows which records the computer now has, since a pull of fragments names them all in its
    // body.
    m_playback->pullFragments("node-2", QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime());
    const QList<QJsonObject> sent = waitForRequests(*m_sim, mark, "/VorlanFacade/node-2/rec-new/fragments", 1);
    QCOMPARE(sent.size(), 1);
    const QJsonArray sources = QJsonDocument::fromJson(sent.first().value("body").toString().toUtf8())
                                   .object().value("Sources").toArray();
    QStringList named;
    for (const QJsonValue &source : sources)
        named << source.toObject().value("SourceId").toString();
    // The repeated id is named once, and the order is that of the answer. rec-cam-4 is not in the
    // answer and no longer named, so the new answer replaces the computer's list.
    QCOMPARE(named, (QStringList{"rec-new", "rec-cam-3", "rec-odd"}));
    // The outcome does not matter here. Waiting for it keeps a late reply from running into the
    // next test.
    QTRY_VERIFY(m_pulls.contains("true") || m_pulls.contains("false"));
}

// Two servers are open on one simulator and ask for the same computer and records. A controller
// that did not tell its own replies from the others would emit signals here or take over the
// other's pool.
void TestPlaybackController::othersAnswersChangeNothing()
{
    bool opened = false;
    const MediaServerPtr other = openServer(*m_sim, &opened);
    QVERIFY(other && opened);
    PlaybackController *otherPlayback = other->playbackController();
    QSignalSpy recordsPulled(m_playback, &PlaybackController::recordsPulled);
    QSignalSpy created(m_playback, &PlaybackController::replayPoolCreated);
    QSignalSpy days(m_playback, &PlaybackController::recordsOnDaysPulled);
    QSignalSpy otherRecords(otherPlayback, &PlaybackController::recordsPulled);
    QSignalSpy otherCreated(otherPlayback, &PlaybackController::replayPoolCreated);
    const QStringList before = ids(m_playback->records(0));
    m_pulls.clear();

    otherPlayback->pullRecords("node-1");
    otherPlayback->createReplayPool();
    // Waits until the other controller has its answers. Before that, silence on this side would
    // prove nothing, and the pull of fragments below would have no records to ask for.
    QTRY_COMPARE(otherRecords.count(), 1);
    QTRY_COMPARE(otherCreated.count(), 1);
    otherPlayback->pullFragments("node-1", QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime());
    otherPlayback->pullRecordsOnDays({"rec-cam-1"}, QDateTime::currentDateTime().addDays(-1),
                                     QDateTime::currentDateTime());
    // The remaining replies have no spy of their own, so a fixed wait gives them time to arrive.
    QTest::qWait(300);
    QCOMPARE(recordsPulled.count(), 0);
    QCOMPARE(created.count(), 0);
    QCOMPARE(days.count(), 0);
    QVERIFY(m_pulls.isEmpty());
    // Holds only because the earlier tests that create a pool end by dropping it.
    QVERIFY(m_playback->poolId().isEmpty());
    QCOMPARE(ids(m_playback->records(0)), before);
    // The next test expects a single server error, so the second server must not stay open.
    removeServer(other);
}

// Has to stay the last test: the session is expired and not opened again, so a test after it would
// find an inactive server.
void TestPlaybackController::inactiveServerIsRefusedAtOnce()
{
    QSignalSpy errors(VideoApplication::instance(), &VideoApplication::serverError);
    m_sim->control("POST", "sessions/expire");
    // The client has to find out about the lost session by itself, which may take a moment, hence
    // the longer limit.
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    QVERIFY(m_server->state() != MediaServer::Active);

    QSignalSpy recordsPulled(m_playback, &PlaybackController::recordsPulled);
    QSignalSpy created(m_playback, &PlaybackController::replayPoolCreated);
    QSignalSpy destroyed(m_playback, &PlaybackController::replayPoolDestroyed);
    QSignalSpy available(m_playback, &PlaybackController::fragmentsAvailable);
    QSignalSpy timeGot(m_playback, &PlaybackController::replayTimeGot);
    QSignalSpy days(m_playback, &PlaybackController::recordsOnDaysPulled);
    // Taken after the server has become inactive, so requests that led to this state are not
    // counted.
    const int mark = logMark(*m_sim);
    m_playback->pullRecords("node-1");
    m_playback->createReplayPool();
    m_playback->desproyReplayPool();
    m_playback->checkFragmentsAvailable();
    m_playback->getReplayTime();
    m_playback->pullRecordsOnDays({"rec-cam-1", "rec-cam-3"}, QDateTime::currentDateTime().addDays(-1),
                                  QDateTime::currentDateTime());
    // Reported once and during the call, although two records were named.
    QCOMPARE(days.count(), 1);
    m_playback->pullFragments("node-1", QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime());
    // Also during the call: one "false" for each of the three records and one for the pull as a
    // whole, as when every list fails.
    QCOMPARE(m_pulls, (QStringList{"false", "false", "false", "false"}));
    // The remaining signals are waited for, so they may also come after the call has returned.
    QTRY_COMPARE(recordsPulled.count(), 1);
    QCOMPARE(recordsPulled.first(), (QVariantList{"node-1", false}));
    QTRY_COMPARE(created.count(), 1);
    QCOMPARE(created.first().first().toBool(), false);
    QTRY_COMPARE(destroyed.count(), 1);
    QTRY_COMPARE(available.count(), 1);
    QCOMPARE(available.first().first().toBool(), false);
    QTRY_COMPARE(timeGot.count(), 1);
    QTest::qWait(100);
    // None of the calls reached the simulator: the refusal happens on the client's side.
    QCOMPARE(requestsSince(*m_sim, mark).size(), 0);
}

// Unlike the guiless main, this one creates a GUI application object when the GUI module is in
// use.
QTEST_MAIN(TestPlaybackController)
#include "tst_playbackcontroller.moc"
