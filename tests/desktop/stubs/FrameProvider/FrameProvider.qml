import QtQuick 2.15
QtObject {
    property var videoSurface: null
    property string deviceId: ""
    property int serverId: -1
    function start() {}
    function stop() { deviceId = "" }
    function snapshot() {}
    function takeFrame() {}
}
