import QtQuick 2.15
// Stand-in for the archive player: archived sources on two computers (more
// when a test sets sourceCount), a replay time a test can set, calls recorded.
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
    signal replayTime(var time, var isFragmentTarget)
    property bool initialized: false
    property bool playing: false
    property real ladder: 100
    property var calls: []
    property int sourceCount: 5
    // Further sources a test gives, listed after the usual ones.
    property var extraSources: []
    // What errorString() tells after a start; onPlayer(false) when startOk is false.
    property string failureText: ""
    property bool startOk: true
    // False: a start never answers.
    property bool answers: true
    property string replayText: "2026-12-17T10:00:00.000"
    function record(name, args) { var c = calls.slice(0); c.push({ name: name, args: args }); calls = c }
    function count(name) { return calls.filter(function(c) { return c.name === name }).length }
    function devices(name, view) {
        var list = []
        for (var i = 1; i <= sourceCount; ++i) {
            var node = i <= 3 ? "node-1" : "node-2"
            list.push({ id: "rec-cam-" + i, serverId: 0, type: "camera", name: n(i === 1 ? "Entrance" : "Camera " + i),
                        computer: node, srcType: "archive", sectionTitle: n(node), fav: node, checked: false, isActive: false })
        }
        return list.concat(extraSources)
    }
    function device(id, serverId) { return undefined }
    function deviceBySource(id) { return undefined }
    function playerOn(id) {
        record("playerOn", [id])
        initialized = startOk && answers
        if (answers)
            Qt.callLater(function() { onPlayer(startOk) })
    }
    function playerOff() { record("playerOff", []); initialized = false }
    function pullRecords() { record("pullRecords", []) }
    function pullFragments() { record("pullFragments", []) }
    function createPool() { record("createPool", []) }
    function requestFragments(from, to, start, width) { record("requestFragments", [from, to, start, width]); Qt.callLater(fragmentsPulled) }
    function showSources(keys) { record("showSources", [keys]) }
    function play(date) { record("play", [date]) }
    function stop() { playing = false; playStopped() }
    function pause() {}
    function setSpeed(s) { playing = true; playStarted() }
    function upSpeed() { record("upSpeed", []); ladder = ladder * 2; speedChanged() }
    function downSpeed() { record("downSpeed", []); ladder = ladder / 2; speedChanged() }
    function clearBuffer() {}
    function frameForward() { record("frameForward", []); getReplayTime() }
    function frameBackward() { record("frameBackward", []); getReplayTime() }
    function fragmentForward(ids) {}
    function fragmentBackward(ids) {}
    function normalSpeed() { return 100 }
    function currentSpeed() { return ladder }
    function isPlaying() { return playing }
    function isInitialized() { return initialized }
    function getRecordsOnDays(records, from, to) { record("getRecordsOnDays", [records, from, to]); Qt.callLater(recordsOnDaysPulled) }
    function containsRecords(date) { return String(date).indexOf("-1") > 0 }
    function ignoreSections(on) {}
    function getReplayTime() { Qt.callLater(function() { replayTime(replayText, false) }) }
    function isFragmentsAvailable() { return true }
    function timeZoneOffset() { return 0 }
    function errorString() { return failureText === "" ? "" : n(failureText) }
}
