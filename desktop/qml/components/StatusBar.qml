import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import "Util.js" as Util

// One line at the bottom: the state of every server.
Rectangle {
    id: bar
    implicitHeight: 22
    color: Theme.panel

    property var servers: []

    function reloadServers() {
        servers = ViewControllerConnection.servers()
    }

    Component.onCompleted: reloadServers()

    Connections {
        target: ViewControllerConnection
        function onServerUpdated(id) { bar.reloadServers() }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 6
        spacing: 12
        Repeater {
            model: bar.servers
            delegate: RowLayout {
                spacing: Theme.spacing
                readonly property string serverState: Util.serverState(modelData)
                // A failed server says why, until it opens again.
                readonly property string errorText: serverState === "error" ? ViewControllerConnection.errorString(modelData.id) : ""
                Rectangle { width: 8; height: 8; radius: 4; color: Theme.stateColor(parent.serverState) }
                PlainLabel {
                    objectName: "serverStatus_" + modelData.id
                    Layout.maximumWidth: 480
                    elide: Text.ElideRight
                    text: Util.oneLine(modelData.title) + (parent.errorText !== "" ? " — " + Util.oneLine(parent.errorText) : "")
                    color: parent.serverState === "error" ? Theme.error : Theme.textDim
                    font.pixelSize: Theme.fontSmall
                }
            }
        }
        Item { Layout.fillWidth: true }
        PlainLabel {
            visible: bar.servers.length === 0
            text: qsTr("No server registered")
            color: Theme.textDim
            font.pixelSize: Theme.fontSmall
        }
    }
}
