import QtQuick 2.15
QtObject {
    // Every text a server could send, decorated by the test that asks for it
    // (the context property StubDecoration); plain otherwise.
    function n(text) { return (typeof StubDecoration === "string" ? StubDecoration : "") + text }
    signal onPlayer(bool ok)
    signal offPlayer(bool ok)
    signal playStarted()
    signal playStopped()
    signal speedChanged()
    signal fragmentsPulled()
    signal recordsOnDaysPulled()
    signal nextFrame()
    signal prevFrame()
    signal updated()
    signal replayTime(var time, var isStep)
    property bool initialized: false
    property bool playing: false
    property real ladder: 100
    function devices(name, view) { return [{ id: "rec-cam-1", serverId: 0, type: "camera", name: n("Entrance"), computer: "node-1", srcType: "archive", sectionTitle: n("node-1"), fav: "node-1", checked: false, isActive: false }] }
    function device(id, serverId) { return undefined }
    function deviceBySource(id) { return undefined }
    function playerOn(id) { initialized = true; Qt.callLater(function() { onPlayer(true) }) }
    function playerOff() { initialized = false }
    function requestFragments(from, to, start, width) { Qt.callLater(fragmentsPulled) }
    function play(date) {}
    function stop() { playing = false; playStopped() }
    function pause() {}
    function setSpeed(s) { playing = true; playStarted() }
    function upSpeed() { ladder = ladder * 2; speedChanged() }
    function downSpeed() { ladder = ladder / 2; speedChanged() }
    function clearBuffer() {}
    function frameForward() {}
    function frameBackward() {}
    function fragmentForward(ids) {}
    function fragmentBackward(ids) {}
    function normalSpeed() { return 100 }
    function currentSpeed() { return ladder }
    function isPlaying() { return playing }
    function isInitialized() { return initialized }
    function getRecordsOnDays(records, from, to) { Qt.callLater(recordsOnDaysPulled) }
    function containsRecords(date) { return String(date).indexOf("-1") > 0 }
    function ignoreSections(on) {}
    function getReplayTime() {}
    function isFragmentsAvailable() { return true }
    function timeZoneOffset() { return 0 }
}
