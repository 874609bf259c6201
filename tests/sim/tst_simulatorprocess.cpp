/*
 * Starts a fresh simulator process in each test and checks it from two sides: as a network client
 * that opens sessions over HTTP, and through the helper's own calls for state, logged requests and
 * faults. The tests compare the two, for example a session opened by a POST with the session count
 * and the request log. openSession() is the shared client step and waits for the reply, so the
 * checks after it see a finished request.
 */
#include "simulatorprocess.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

// Checks the helper that every integration test uses to run the simulator.
class TestSimulatorProcess : public QObject
{
    Q_OBJECT

private:
    // The caller owns the returned reply. It is returned even when the wait times out; without a
    // response the status attribute is invalid and reads as 0, so a comparison with 200 or 503
    // fails.
    QNetworkReply *openSession(QNetworkAccessManager &nam, const SimulatorProcess &sim,
                               const QString &password)
    {
        QUrl url(sim.baseUrl() + QStringLiteral("/VorlanFacade/session"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("user"), SimulatorProcess::defaultUser());
        query.addQueryItem(QStringLiteral("pw"), password);
        url.setQuery(query);
        QNetworkReply *reply = nam.post(QNetworkRequest(url), QByteArray());
        // Connecting after post() misses nothing, because the reply emits finished from the event
        // loop, which first runs inside wait().
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(10000);
        return reply;
    }

private slots:
    void startsAndReportsPorts()
    {
        SimulatorProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QVERIFY(sim.httpPort() > 0);
        QVERIFY(sim.mediaPort() > 0);
        QCOMPARE(sim.state().value(QStringLiteral("sessions")).toInt(), 0);
    }

    void sessionIsLoggedAndCounted()
    {
        SimulatorProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        // Declared before the replies so that it is destroyed after them; it is their parent and
        // would otherwise delete them first.
        QNetworkAccessManager nam;
        QScopedPointer<QNetworkReply> reply(openSession(nam, sim, SimulatorProcess::defaultPassword()));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        QVERIFY(!answer.value(QStringLiteral("ID")).toString().isEmpty());
        QCOMPARE(answer.value(QStringLiteral("TCPPortNumber")).toInt(), sim.mediaPort());
        QCOMPARE(sim.state().value(QStringLiteral("sessions")).toInt(), 1);

        const QList<QJsonObject> logged = sim.requests(QStringLiteral("/VorlanFacade/session"));
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.first().value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(logged.first().value(QStringLiteral("query")).toObject().value(QStringLiteral("user")).toString(),
                 SimulatorProcess::defaultUser());

        // After clearing, the log holds only later requests, so the second session below gives a
        // size of 1 and not 2.
        QVERIFY(sim.clearRequests());
        QVERIFY(sim.requests().isEmpty());
        QScopedPointer<QNetworkReply> again(openSession(nam, sim, SimulatorProcess::defaultPassword()));
        QCOMPARE(sim.requests().size(), 1);

        sim.control(QStringLiteral("POST"), QStringLiteral("sessions/expire"));
        // Waits for the count to reach 0 instead of reading it once, which allows for sessions
        // that end shortly after the control call returns.
        QVERIFY(sim.waitForState(QStringLiteral("sessions"), 0));
    }

    void faultSwitchedThroughControl()
    {
        SimulatorProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        int status = 0;
        // Two statuses are involved: the control request itself must answer 200, while the 503
        // passed here is what later session requests receive.
        sim.control(QStringLiteral("POST"), QStringLiteral("faults/session"),
                    {{QStringLiteral("mode"), QStringLiteral("refuse")}, {QStringLiteral("status"), 503}}, &status);
        QCOMPARE(status, 200);
        QNetworkAccessManager nam;
        QScopedPointer<QNetworkReply> refused(openSession(nam, sim, SimulatorProcess::defaultPassword()));
        QCOMPARE(refused->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
        // The fault has to be cleared before the wrong password is tried, since a leftover 503
        // would also count as "not 200" and hide the password check.
        QVERIFY(sim.clearFaults());
        QScopedPointer<QNetworkReply> wrong(openSession(nam, sim, QStringLiteral("wrong")));
        QVERIFY(wrong->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200);
    }
};

QTEST_GUILESS_MAIN(TestSimulatorProcess)
#include "tst_simulatorprocess.moc"
