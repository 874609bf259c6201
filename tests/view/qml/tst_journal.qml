import QtQuick 2.15
import QtTest 1.2

TestCase {
    name: "JournalView"

    SignalSpy {
        id: history
        target: ViewControllerJournal
        signalName: "historyAnswered"
    }
    SignalSpy {
        id: notify
        target: ViewControllerJournal
        signalName: "notifyApplication"
    }
    SignalSpy {
        id: subjects
        target: ViewControllerJournal
        signalName: "journalEvents"
    }

    // Waits for the answer to the history request just sent; polling
    // answers may come in between.
    function waitForHistory() {
        var wanted = history.count + 1
        tryVerify(function () { return history.count >= wanted }, 15000)
    }

    // The history of node-1, which also makes node-1 the computer whose new
    // events are sorted out.
    function pullNode1() {
        ViewControllerJournal.pull(TestSim.serverId, "node-1")
        waitForHistory()
        return ViewControllerJournal.historyEvents()
    }

    // Every case starts with no polling and with every list taken out.
    function cleanup() {
        ViewControllerJournal.stop()
        ViewControllerJournal.historyEvents()
        ViewControllerJournal.newEvents()
        ViewControllerJournal.newNotifications()
    }

    function test_historyPagesOnward() {
        var page = pullNode1()
        compare(page.length, 50)
        verify(page[0].isoDate.length > 0)
        compare(ViewControllerJournal.historyEvents().length, 0)
        // The polling of node-1 that the history started may ask in between.
        var before = TestSim.requestCount("/VorlanFacade/node-1/journal")
        ViewControllerJournal.pullDown()
        waitForHistory()
        compare(ViewControllerJournal.historyEvents().length, 50)
        var since = TestSim.queries("/VorlanFacade/node-1/journal").slice(before)
        verify(since.some(function (query) { return query.indexOf("offset=50") >= 0 }), since.join("\n"))
    }

    function test_unreadableStartIsLeftOut() {
        // The polling that the history of node-1 started goes out behind the
        // operator's requests: its first query of node-2 must not be taken
        // for the one asked for here.
        tryVerify(function () { return TestSim.requestCount("/VorlanFacade/node-2/journal") >= 1 }, 15000)
        ViewControllerJournal.pullFilters(TestSim.serverId, "node-2", "not a date", "")
        waitForHistory()
        var query = TestSim.lastQuery("/VorlanFacade/node-2/journal")
        verify(query.indexOf("from=") < 0, query)
        verify(query.indexOf("to=") >= 0, query)
        compare(ViewControllerJournal.historyEvents().length, 50)
    }

    function test_categoriesInTheServersOrder() {
        var categories = ViewControllerJournal.caterogies(TestSim.serverId)
        compare(categories.map(function (c) { return c.id }), ["1", "10", "2", "3", "5"])
        compare(categories[4].name, "Warning")
        compare(ViewControllerJournal.caterogies(4242).length, 0)
    }

    function test_warningBecomesNotification() {
        pullNode1()
        ViewControllerConfig.setValue("Journal.Warning.Categories", "[5]")
        TestSim.addJournalEvent("node-1", "3", "cam-1", "Camera connected")
        TestSim.addJournalEvent("node-1", "5", "cam-2", "Disk almost full")
        ViewControllerJournal.start()
        notify.wait(20000)
        ViewControllerJournal.stop()
        var warnings = ViewControllerJournal.newNotifications()
        compare(warnings.length, 1)
        compare(warnings[0].text, "Disk almost full")
        compare(warnings[0].deviceId, "cam-2")
        compare(ViewControllerJournal.newNotifications().length, 0)
        compare(ViewControllerJournal.newEvents().map(function (e) { return e.text }),
                ["Camera connected", "Disk almost full"])
        var ids = subjects.signalArguments[subjects.count - 1][0]
        compare(ids.length, 2)
        compare(ids[0], "cam-2")
        compare(ids[1], "cam-1")
    }
}
