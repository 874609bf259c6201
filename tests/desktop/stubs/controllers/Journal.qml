import QtQuick 2.15
// Stand-in for the journal view. A history request is answered at once with
// `pageEvents` events of the computer asked for, or fails with `failWith`
// when that is set; with `answerAtOnce` false it waits for answerHistory().
// poll() plays a polling answer: new events and no history; warn() one with
// warning notifications. Calls are recorded.
QtObject {
    // Every text a server could send, decorated by the test that asks for it
    // (the context property StubDecoration); plain otherwise.
    function n(text) { return (typeof StubDecoration === "string" ? StubDecoration : "") + text }
    signal pulledAppend()
    signal journalEvents(var ids)
    signal notifyApplication()
    signal updated(int id)
    signal pulled(bool ok)
    signal pulledDown()
    signal historyAnswered(bool ok, int count, string errorString)
    property var calls: []
    property var history: []
    property var fresh: []
    property int pageEvents: 1
    property string failWith: ""
    property bool answerAtOnce: true
    property int answered: 0
    // Events made so far: each has a key of its own.
    property int made: 0
    property var notifications: []
    // The computer of the last history request, as [serverId, computerId].
    property var asking: [0, "node-1"]
    function record(name, args) { var c = calls.slice(0); c.push({ name: name, args: args }); calls = c }
    function asked() {
        if (answerAtOnce)
            Qt.callLater(answerHistory)
    }
    function answerHistory() {
        var page = []
        for (var i = 0; failWith === "" && i < pageEvents; ++i) {
            var number = answered * pageEvents + i
            page.push({ id: "", time: "17.12.26 10:00:00", text: n("Motion " + number), type: n("Alarm"),
                        isoDate: "2026-12-17T10:00:00.000", deviceId: n(i % 2 ? "cam-9" : "cam-1"),
                        serverId: asking[0], computerId: asking[1], key: "history " + made++ })
        }
        ++answered
        history = page
        pulledAppend()
        historyAnswered(failWith === "", page.length, failWith)
    }
    function poll(events) {
        fresh = events
        pulledAppend()
    }
    function warn(events) {
        notifications = events
        notifyApplication()
        pulledAppend()
    }
    function start() {}
    function stop() {}
    function pull(serverId, computerId) { record("pull", [serverId, computerId]); asking = [serverId, computerId]; asked() }
    function pullFilters(serverId, computerId, from, to, contains, filters) { record("pullFilters", [serverId, computerId]); asking = [serverId, computerId]; asked() }
    function pullDown() { record("pullDown", []); asked() }
    function pullAgain() { record("pullAgain", []); asked(); return true }
    function restartHistory(serverId) { record("restartHistory", [serverId]) }
    function pullNotification(serverId) {}
    function historyEvents() { var h = history; history = []; return h }
    function newEvents() { var f = fresh; fresh = []; return f }
    function newNotifications() { var w = notifications; notifications = []; return w }
    // Further categories a test gives, listed after the usual ones.
    property var extraCategories: []
    function caterogies(serverId) { return [{ id: "1", name: n("Info") }, { id: "10", name: n("Alarm") }, { id: "2", name: n("Motion") }, { id: "5", name: n("Warning") }].concat(extraCategories) }
    function reset() {}
}
