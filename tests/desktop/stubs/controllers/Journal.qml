import QtQuick 2.15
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
    property var history: []
    function start() {}
    function stop() {}
    function pull(serverId, computerId) {
        history = [{ id: "", time: "17.12.26 10:00:00", text: n("Motion"), type: n("Alarm"), isoDate: "2026-12-17T10:00:00.000", deviceId: n("cam-1") }]
        Qt.callLater(pulledAppend)
    }
    function pullFilters(serverId, computerId, from, to, contains, filters) { Qt.callLater(pulledAppend) }
    function pullDown() { Qt.callLater(pulledAppend) }
    function pullNotification(serverId) {}
    function historyEvents() { var h = history; history = []; return h }
    function newEvents() { return [] }
    function newNotifications() { return [] }
    function caterogies(serverId) { return [{ id: "1", name: n("Info") }, { id: "5", name: n("Warning") }] }
    function reset() {}
}
