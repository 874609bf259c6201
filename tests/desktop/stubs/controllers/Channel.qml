import QtQuick 2.15
QtObject {
    // Every text a server could send, decorated by the test that asks for it
    // (the context property StubDecoration); plain otherwise.
    function n(text) { return (typeof StubDecoration === "string" ? StubDecoration : "") + text }
    signal channelOpened(int channelId, bool ok)
    signal channelClosed(int channelId, string deviceId, bool ok)
    signal channelError(int deviceId)
    property int next: 0
    property var calls: []
    function open(deviceId, type, translation, serverId) {
        var c = calls.slice(0); c.push({ name: "open", args: [deviceId, type, translation, serverId] }); calls = c
        var id = next++
        Qt.callLater(function() { channelOpened(id, true) })
        return id
    }
    function close(channelId, serverId) { var c = calls.slice(0); c.push({ name: "close", args: [channelId, serverId] }); calls = c }
    function errorString(channelId, serverId) { return n("") }
    // Whether the channels' streams run; a test clears it to hold them at their socket.
    property bool streaming: true
    function isStreaming(channelId, serverId) { return streaming }
    function isOpen(deviceId) { return false }
    function getChannelIdByDevice(deviceId) { return -1 }
    function getDeviceIdByChannel(channelId) { return "" }
}
