import QtQuick 2.15
// Stand-in for the frame provider: a snapshot "saves" a file in
// /snapshots, or fails with `failWith` when that is set.
QtObject {
    signal snapshotSaved(bool ok, string fileName, string errorString)
    property var videoSurface: null
    property string deviceId: ""
    property int serverId: -1
    property string failWith: ""
    function start() {}
    function stop() { deviceId = "" }
    function snapshot() {
        if (failWith !== "")
            snapshotSaved(false, "", failWith)
        else
            snapshotSaved(true, "/snapshots/2026-12-17_10-00-00-000.png", "")
    }
    function takeFrame() {}
}
