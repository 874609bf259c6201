import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import QtMultimedia 5.15
import ChannelType 1.0
import FrameProvider 1.0
import "Util.js" as Util

// One video tile: opens the channel of its device while it is active and
// shows the frames through its own FrameProvider. Enlarging the tile only
// changes its geometry, so the stream and the provider stay as they are.
Rectangle {
    id: tile
    color: Theme.tile
    border.width: selected ? 2 : 1
    border.color: selected ? Theme.selection : Theme.border

    property string deviceId: ""
    property int serverId: -1
    property string deviceName: ""
    property int translation: ChannelType.TranslationLive
    // Shown in the layout and allowed to stream.
    property bool active: false
    property bool selected: false
    property bool enlarged: false
    property bool microphoneOn: false
    property bool hasMicrophone: false

    // "idle", "waiting" (server not open, or its stream not started),
    // "connecting", "open" or "error".
    property string status: "idle"
    property string errorText: ""
    property int channelId: -1
    property int openedServerId: -1

    readonly property string wanted: active && deviceId !== "" && serverId >= 0 ? deviceId + "@" + serverId : ""

    signal selectRequested()
    signal enlargeRequested()
    signal removeRequested()
    signal deviceDropped(var device)
    signal microphoneRequested(bool on)
    // The outcome of a snapshot, as the operator reads it: the file written,
    // or why none was.
    signal snapshotTaken(bool ok, string text)

    function openChannel() {
        if (wanted === "")
            return
        if (!ViewControllerConnection.isServerActive(serverId)) {
            status = "waiting"
            errorText = ViewControllerConnection.errorString(serverId)
            return
        }
        var id = ViewControllerChannel.open(deviceId, ChannelType.TypeCamera, translation, serverId)
        if (id < 0) {
            status = "error"
            errorText = qsTr("The stream could not be opened.")
            return
        }
        channelId = id
        openedServerId = serverId
        status = "connecting"
        errorText = ""
        provider.serverId = serverId
        provider.deviceId = deviceId
        provider.start()
    }

    function closeChannel() {
        provider.stop()
        if (channelId >= 0)
            ViewControllerChannel.close(channelId, openedServerId)
        channelId = -1
        openedServerId = -1
        status = "idle"
        errorText = ""
    }

    function reopen() {
        closeChannel()
        openChannel()
    }

    function snapshot() {
        if (status !== "open")
            return false
        // The provider reports its outcome before it returns.
        provider.snapshot()
        return true
    }

    function channelFailed() {
        status = "error"
        errorText = ViewControllerChannel.errorString(channelId, openedServerId)
        if (errorText === "")
            errorText = qsTr("The stream failed.")
    }

    onWantedChanged: reopen()
    Component.onDestruction: closeChannel()

    Connections {
        target: ViewControllerChannel
        function onChannelOpened(channelId, ok) {
            if (channelId !== tile.channelId)
                return
            if (ok && ViewControllerChannel.isStreaming(channelId, tile.openedServerId)) {
                tile.status = "open"
                tile.errorText = ""
            } else if (ok) {
                // The socket is there, the stream not yet: an archive
                // stream waits for its server's replay pool.
                tile.status = "waiting"
                tile.errorText = qsTr("The server has not started the stream yet.")
            } else {
                tile.channelFailed()
            }
        }
        function onChannelError(deviceId) {
            // The argument carries the channel id.
            if (deviceId === tile.channelId)
                tile.channelFailed()
        }
        function onChannelClosed(channelId, deviceId, ok) {
            if (channelId === tile.channelId) {
                tile.channelId = -1
                tile.status = "error"
                tile.errorText = qsTr("The stream was closed.")
            }
        }
    }

    Connections {
        target: ViewControllerConnection
        function onServerOpenned(id) {
            if (id === tile.serverId && tile.status !== "open" && tile.status !== "connecting")
                tile.reopen()
        }
        function onServerError(id) {
            if (id === tile.serverId && tile.active && tile.deviceId !== "") {
                tile.status = "error"
                tile.errorText = ViewControllerConnection.errorString(id) || qsTr("The server is not reachable.")
            }
        }
        function onServerClosed(id) {
            if (id === tile.serverId && tile.active && tile.deviceId !== "") {
                tile.closeChannel()
                tile.status = "waiting"
                tile.errorText = qsTr("The server is closed.")
            }
        }
    }

    FrameProvider {
        id: provider
        objectName: "frameProvider"
        onSnapshotSaved: {
            var name = Util.oneLine(tile.deviceName)
            if (!ok)
                tile.snapshotTaken(false, Util.format(qsTr("Snapshot of \"%1\" not saved: %2"), name, Util.oneLine(reason)))
            else if (reason === "")
                tile.snapshotTaken(true, Util.format(qsTr("Snapshot of \"%1\" saved as %2"), name, Util.oneLine(fileName)))
            else // saved into the pictures folder in place of the chosen one
                tile.snapshotTaken(true, Util.format(qsTr("Snapshot of \"%1\" saved as %2. %3"), name,
                                                     Util.oneLine(fileName), Util.oneLine(reason)))
        }
    }

    VideoOutput {
        id: video
        objectName: "video"
        anchors.fill: parent
        anchors.margins: tile.border.width
        source: provider
        fillMode: VideoOutput.PreserveAspectFit
        visible: tile.status === "open" || tile.status === "connecting"
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onClicked: tile.selectRequested()
        onDoubleClicked: tile.enlargeRequested()
    }

    DropArea {
        anchors.fill: parent
        keys: ["zyn/device"]
        onDropped: tile.deviceDropped(drop.source.device)
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.width: 2
            border.color: Theme.accent
            visible: parent.containsDrag
        }
    }

    // Centre: what the tile is waiting for, or why it shows nothing.
    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 16
        spacing: Theme.spacing
        visible: tile.status !== "open"
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: tile.status === "connecting"
            visible: running
            implicitWidth: 32
            implicitHeight: 32
        }
        PlainLabel {
            objectName: "tileStatus"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.fontSmall
            color: tile.status === "error" ? Theme.error : Theme.textDim
            text: tile.deviceId === "" ? qsTr("Drop a camera here\nor double-click one in the list")
                  : tile.status === "connecting" ? qsTr("Connecting…")
                  : tile.status === "waiting" ? (qsTr("Waiting for the server") + (tile.errorText !== "" ? "\n" + tile.errorText : ""))
                  : tile.status === "error" ? tile.errorText
                  : ""
        }
    }

    // Top strip: name, state and the tile's commands.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: tile.border.width
        height: 24
        color: Theme.tileStrip
        visible: tile.deviceId !== ""

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 6
            spacing: 0
            Rectangle {
                width: 8
                height: 8
                radius: 4
                color: Theme.stateColor(tile.status === "waiting" ? "connecting" : tile.status)
            }
            PlainLabel {
                Layout.fillWidth: true
                Layout.leftMargin: 6
                text: Util.oneLine(tile.deviceName)
                elide: Text.ElideRight
                color: Theme.text
                font.pixelSize: Theme.fontSmall
            }
            SmallToolButton {
                objectName: "microphoneButton"
                visible: tile.hasMicrophone
                text: "♪"
                checkable: true
                checked: tile.microphoneOn
                tip: qsTr("Sound from this computer's microphone")
                onToggled: tile.microphoneRequested(checked)
            }
            SmallToolButton {
                objectName: "snapshotButton"
                text: "◘"
                enabled: tile.status === "open"
                tip: qsTr("Save a snapshot (Ctrl+S)")
                onClicked: tile.snapshot()
            }
            SmallToolButton {
                objectName: "enlargeButton"
                text: tile.enlarged ? "▣" : "□"
                tip: tile.enlarged ? qsTr("Back to the grid (Esc)") : qsTr("Enlarge to the whole grid")
                onClicked: tile.enlargeRequested()
            }
            SmallToolButton {
                objectName: "removeButton"
                text: "✕"
                tip: qsTr("Remove from the tile")
                onClicked: tile.removeRequested()
            }
        }
    }
}
