import QtQuick 2.15
QtObject {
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
    function errorString(channelId, serverId) { return "" }
    function isOpen(deviceId) { return false }
    function getChannelIdByDevice(deviceId) { return -1 }
    function getDeviceIdByChannel(channelId) { return "" }
}
