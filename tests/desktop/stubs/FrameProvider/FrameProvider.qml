import QtQuick 2.15
// Stand-in for the frame provider: a snapshot "saves" a file in
// /snapshots, or fails with `failWith` when that is set; `noteWith` is why
// a saved one did not go into the chosen folder.
QtObject {
    signal snapshotSaved(bool ok, string fileName, string reason)
    property var videoSurface: null
    property string deviceId: ""
    property int serverId: -1
    property string failWith: ""
    property string noteWith: ""
    function start() {}
    function stop() { deviceId = "" }
    function snapshot() {
        if (failWith !== "")
            snapshotSaved(false, "", failWith)
        else
            snapshotSaved(true, "/snapshots/2026-12-17_10-00-00-000.png", noteWith)
    }
    function takeFrame() {}
}
