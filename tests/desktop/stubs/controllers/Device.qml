import QtQuick 2.15
// Stand-in for the device view: a fixed inventory, calls recorded.
QtObject {
    // Every text a server could send, decorated by the test that asks for it
    // (the context property StubDecoration); plain otherwise.
    function n(text) { return (typeof StubDecoration === "string" ? StubDecoration : "") + text }
    signal commandExecuted(string id, bool ok)
    signal deviceHeld(string deviceId, bool ok)
    signal deviceReleased(string deviceId, bool ok)
    signal deviceCommandExecuted(string deviceId, int command, bool ok)
    signal updated(int id)
    signal serverCommandExecuted(int serverId, string id, bool ok)
    signal serverDeviceHeld(int serverId, string deviceId, bool ok)
    signal serverDeviceReleased(int serverId, string deviceId, bool ok)
    signal serverDeviceCommandExecuted(int serverId, string deviceId, int command, bool ok)
    property var calls: []
    property var all: [
        { id: "cam-1", serverId: 0, type: "camera", name: n("Entrance"), computer: "node-1", srcType: "live", checked: false, fav: "node-1", isActive: false, isPtz: false, sectionTitle: "node-1", kind: 1 },
        { id: "cam-2", serverId: 0, type: "camera", name: n("Parking"), computer: "node-1", srcType: "live", checked: false, fav: "node-1", isActive: false, isPtz: true, sectionTitle: "node-1", kind: 1,
          presets: [{ key: 1, value: n("Gate") }, { key: 2, value: n("Barrier") }], traces: [{ key: 1, value: n("Perimeter") }] },
        { id: "mic-1", serverId: 0, type: "microphone", name: n("Entrance microphone"), computer: "node-1", srcType: "live", checked: false, fav: "node-1", isActive: false, isPtz: false, sectionTitle: "node-1", kind: 2 },
        { id: "node-1", serverId: 0, type: "computer", name: n("Recording node 1"), computer: "node-1", srcType: "live", checked: false, fav: "node-1", isActive: false, isPtz: false, sectionTitle: "node-1", kind: 8 }
    ]
    function record(name, args) { var c = calls.slice(0); c.push({ name: name, args: args }); calls = c }
    function devices(name, view) {
        var v = view || 3
        return all.filter(function(d) { return (d.kind & v) && (!name || d.name.toLowerCase().indexOf(name.toLowerCase()) >= 0) })
    }
    function device(id, serverId) {
        var d = all.filter(function(x) { return x.id === id && (serverId === undefined || x.serverId === serverId) })
        return d.length ? d[0] : undefined
    }
    // A test may ask for more commands than the one.
    property int commandCount: 1
    function commands() {
        var list = [{ id: "cmd-1", name: n("Open gate"), serverId: 0, server: "node-1" }]
        for (var i = 2; i <= commandCount; ++i)
            list.push({ id: "cmd-" + i, name: n("Command " + i), serverId: 0, server: "node-1" })
        return list
    }
    function executeCommand(id, serverId) { record("executeCommand", [id, serverId]); return true }
    // The real one takes an optional server id last (the camera of that server).
    function executeDeviceCommand(deviceId, command, param, serverId) { record("executeDeviceCommand", [deviceId, command, param, serverId]); return true }
    function hold(id, serverId) { record("hold", [id, serverId]); return true }
    function release(id, serverId) { record("release", [id, serverId]); return true }
    function isDeviceHeld(id, serverId) { return false }
    function isInTrace(id, serverId) { return false }
    function isHeldElsewhere(id, serverId) { return false }
    function lastFailure(id, serverId) { return n("the gate is locked") }
    function ignoreSections(on) {}
}
