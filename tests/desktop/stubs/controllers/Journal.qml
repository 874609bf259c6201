import QtQuick 2.15
QtObject {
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
        history = [{ id: "", time: "17.12.26 10:00:00", text: "Motion", type: "Alarm", isoDate: "2026-12-17T10:00:00.000", deviceId: "cam-1" }]
        Qt.callLater(pulledAppend)
    }
    function pullFilters(serverId, computerId, from, to, contains, filters) { Qt.callLater(pulledAppend) }
    function pullDown() { Qt.callLater(pulledAppend) }
    function pullNotification(serverId) {}
    function historyEvents() { var h = history; history = []; return h }
    function newEvents() { return [] }
    function newNotifications() { return [] }
    function caterogies(serverId) { return [{ id: "1", name: "Info" }, { id: "5", name: "Warning" }] }
    function reset() {}
}
