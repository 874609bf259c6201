import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import DeviceTypeView 1.0
import "Util.js" as Util

// Camera control of the selected PTZ tile: pressing a direction or zoom
// button moves the camera, releasing it sends the matching stop.
Rectangle {
    id: panel
    color: Theme.panel

    property string deviceId: ""
    property int serverId: -1
    property var device: null
    property bool held: false
    property bool inTrace: false
    property string lastResult: ""
    property bool lastFailed: false

    signal message(string text, bool isError)

    function reloadDevice() {
        device = deviceId !== "" ? ViewControllerDevice.device(deviceId, serverId) || null : null
        held = deviceId !== "" && ViewControllerDevice.isDeviceHeld(deviceId, serverId)
        inTrace = deviceId !== "" && ViewControllerDevice.isInTrace(deviceId, serverId)
        lastResult = ""
        lastFailed = false
    }

    function send(command, param) {
        if (deviceId === "")
            return
        // To this server's camera: another server may know the same id.
        if (!ViewControllerDevice.executeDeviceCommand(deviceId, command, param, serverId))
            report(qsTr("The command could not be sent: the camera's server is not open."), true)
    }

    function report(text, failed) {
        lastResult = text
        lastFailed = failed
        if (failed)
            panel.message(text, true)
    }

    function commandName(command) {
        // The device view reports the camera's own command numbers, one above the pad's.
        switch (command - 1) {
        case DeviceTypeView.Left: return qsTr("Left")
        case DeviceTypeView.Right: return qsTr("Right")
        case DeviceTypeView.Up: return qsTr("Up")
        case DeviceTypeView.Bottom: return qsTr("Down")
        case DeviceTypeView.ZoomIn: return qsTr("Zoom in")
        case DeviceTypeView.ZoomOut: return qsTr("Zoom out")
        case DeviceTypeView.Preset: return qsTr("Preset")
        case DeviceTypeView.Trace: return qsTr("Trace")
        case DeviceTypeView.StopTrace: return qsTr("Stop trace")
        default: return qsTr("Stop")
        }
    }

    function isMine(serverId, deviceId) {
        return serverId === panel.serverId && deviceId === panel.deviceId
    }

    // Why a command failed: the server's reason, or the client's own where
    // the command never reached the camera.
    function failure(what) {
        return Util.format(qsTr("%1 failed: %2"), what,
                           Util.oneLine(ViewControllerDevice.lastFailure(deviceId, serverId)))
    }

    function refusal(command) {
        return ViewControllerDevice.isHeldElsewhere(deviceId, serverId)
                ? qsTr("%1 refused: another operator holds this camera").arg(commandName(command))
                : failure(commandName(command))
    }

    onDeviceIdChanged: reloadDevice()
    onServerIdChanged: reloadDevice()

    Connections {
        target: ViewControllerDevice
        function onUpdated(id) {
            if (id === panel.serverId)
                panel.reloadDevice()
        }
        function onServerDeviceCommandExecuted(serverId, deviceId, command, ok) {
            if (!panel.isMine(serverId, deviceId))
                return
            panel.inTrace = ViewControllerDevice.isInTrace(panel.deviceId, panel.serverId)
            panel.report(ok ? qsTr("%1: done").arg(panel.commandName(command)) : panel.refusal(command), !ok)
        }
        function onServerDeviceHeld(serverId, deviceId, ok) {
            if (!panel.isMine(serverId, deviceId))
                return
            panel.held = ViewControllerDevice.isDeviceHeld(panel.deviceId, panel.serverId)
            panel.report(ok ? qsTr("Telemetry held")
                            : ViewControllerDevice.isHeldElsewhere(panel.deviceId, panel.serverId)
                              ? qsTr("Hold refused: another operator holds this camera")
                              : panel.failure(qsTr("Hold")), !ok)
        }
        function onServerDeviceReleased(serverId, deviceId, ok) {
            if (!panel.isMine(serverId, deviceId))
                return
            panel.held = ViewControllerDevice.isDeviceHeld(panel.deviceId, panel.serverId)
            panel.report(ok ? qsTr("Telemetry released") : panel.failure(qsTr("Release")), !ok)
        }
    }

    Connections {
        target: ViewControllerConnection
        // A result of the last session says nothing once the server dropped,
        // closed or came back.
        function onServerUpdated(id) {
            if (id === panel.serverId)
                panel.reloadDevice()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 6

        PlainLabel {
            Layout.fillWidth: true
            text: panel.device ? Util.oneLine(panel.device.name) : ""
            font.bold: true
            elide: Text.ElideRight
            color: Theme.text
        }

        // Direction pad with the zoom buttons in its corners.
        GridLayout {
            Layout.alignment: Qt.AlignHCenter
            columns: 3
            rowSpacing: 2
            columnSpacing: 2
            PtzButton { objectName: "ptzZoomOut"; text: "−"; tip: qsTr("Zoom out"); onPressed: panel.send(DeviceTypeView.ZoomOut); onReleased: panel.send(DeviceTypeView.ZoomOutStop) }
            PtzButton { objectName: "ptzUp"; text: "▲"; tip: qsTr("Up"); onPressed: panel.send(DeviceTypeView.Up); onReleased: panel.send(DeviceTypeView.UpStop) }
            PtzButton { objectName: "ptzZoomIn"; text: "+"; tip: qsTr("Zoom in"); onPressed: panel.send(DeviceTypeView.ZoomIn); onReleased: panel.send(DeviceTypeView.ZoomInStop) }
            PtzButton { objectName: "ptzLeft"; text: "◀"; tip: qsTr("Left"); onPressed: panel.send(DeviceTypeView.Left); onReleased: panel.send(DeviceTypeView.LeftStop) }
            Item { implicitWidth: 44; implicitHeight: 44 }
            PtzButton { objectName: "ptzRight"; text: "▶"; tip: qsTr("Right"); onPressed: panel.send(DeviceTypeView.Right); onReleased: panel.send(DeviceTypeView.RightStop) }
            Item { implicitWidth: 44; implicitHeight: 44 }
            PtzButton { objectName: "ptzDown"; text: "▼"; tip: qsTr("Down"); onPressed: panel.send(DeviceTypeView.Bottom); onReleased: panel.send(DeviceTypeView.BottomStop) }
            Item { implicitWidth: 44; implicitHeight: 44 }
        }

        PlainLabel { text: qsTr("Presets"); color: Theme.textDim; font.pixelSize: Theme.fontSmall }
        Flow {
            Layout.fillWidth: true
            spacing: 3
            Repeater {
                model: panel.device && panel.device.presets ? panel.device.presets : []
                delegate: PlainButton {
                    objectName: "preset_" + modelData.key
                    width: Math.min(implicitWidth, Math.max(0, panel.width - 12))
                    text: Util.oneLine(modelData.value)
                    font.pixelSize: Theme.fontSmall
                    onClicked: panel.send(DeviceTypeView.Preset, modelData.key)
                }
            }
        }

        PlainLabel { text: qsTr("Traces"); color: Theme.textDim; font.pixelSize: Theme.fontSmall }
        Flow {
            Layout.fillWidth: true
            spacing: 3
            Repeater {
                model: panel.device && panel.device.traces ? panel.device.traces : []
                delegate: PlainButton {
                    objectName: "trace_" + modelData.key
                    width: Math.min(implicitWidth, Math.max(0, panel.width - 12))
                    text: "↺ " + Util.oneLine(modelData.value)
                    font.pixelSize: Theme.fontSmall
                    onClicked: panel.send(DeviceTypeView.Trace, modelData.key)
                }
            }
            PlainButton {
                objectName: "stopTrace"
                text: "■ " + qsTr("Stop trace")
                font.pixelSize: Theme.fontSmall
                highlighted: panel.inTrace
                onClicked: panel.send(DeviceTypeView.StopTrace)
            }
        }

        PlainButton {
            objectName: "holdButton"
            Layout.fillWidth: true
            text: panel.held ? qsTr("Release telemetry") : qsTr("Hold telemetry")
            highlighted: panel.held
            onClicked: {
                var sent = panel.held ? ViewControllerDevice.release(panel.deviceId, panel.serverId)
                                      : ViewControllerDevice.hold(panel.deviceId, panel.serverId)
                if (!sent)
                    panel.report(qsTr("The request could not be sent: the camera's server is not open."), true)
            }
        }
        PlainLabel {
            objectName: "ptzHeldState"
            text: panel.held ? qsTr("● Held by this client") : qsTr("○ Not held")
            color: panel.held ? Theme.ok : Theme.textDim
            font.pixelSize: Theme.fontSmall
        }

        PlainLabel {
            objectName: "ptzResult"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: panel.lastResult
            color: panel.lastFailed ? Theme.error : Theme.textDim
            font.pixelSize: Theme.fontSmall
        }

        Item { Layout.fillHeight: true }
    }
}
