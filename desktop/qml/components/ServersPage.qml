import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import "Util.js" as Util

// The media servers: state and error text of each, add, edit, remove (after
// a confirmation), open and close.
Rectangle {
    id: page
    color: Theme.window

    property var servers: []

    signal message(string text, bool isError)
    // A server failed: the text tells why.
    signal serverFailed(int serverId, string text)
    // A server was taken off the list, after it was closed.
    signal serverRemoved(int id)

    function reloadServers() {
        servers = ViewControllerConnection.servers()
    }

    function stateText(state) {
        switch (state) {
        case "active": return qsTr("open")
        case "connecting": return qsTr("connecting")
        case "error": return qsTr("error")
        case "inactive": return qsTr("closed")
        default: return qsTr("unknown")
        }
    }

    Component.onCompleted: reloadServers()

    Connections {
        target: ViewControllerConnection
        function onServerUpdated(id) { page.reloadServers() }
        function onServerError(id) {
            var s = ViewControllerConnection.server(id)
            var text = ViewControllerConnection.errorString(id)
            page.serverFailed(id, qsTr("Server \"%1\": %2").arg(s ? s.title : id).arg(text !== "" ? text : qsTr("connection failed")))
        }
    }

    ServerDialog {
        id: serverDialog
        objectName: "serverDialog"
        onAccepted: {
            if (serverId < 0) {
                var id = ViewControllerConnection.addServer(address, serverTitle, user, password, port)
                if (id < 0) {
                    page.message(qsTr("The server was not added: %1").arg(ViewControllerConnection.errorStringConnection()), true)
                    return
                }
                ViewControllerConnection.openServer(id)
            } else {
                ViewControllerConnection.editServer(serverId, address, serverTitle, user, password, port)
            }
            page.reloadServers()
        }
    }

    Dialog {
        id: removeDialog
        objectName: "removeDialog"
        property int serverId: -1
        property string serverTitle: ""
        anchors.centerIn: parent
        // A width of its own: one taken from the buttons and the text would
        // depend on itself.
        width: Math.min(page.width - 32, 460)
        modal: true
        title: qsTr("Remove server")
        standardButtons: Dialog.Yes | Dialog.No
        PlainLabel {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("Remove the server \"%1\" from the list?").arg(Util.oneLine(removeDialog.serverTitle))
        }
        onAccepted: {
            // The registry leaves a removed server's session running, and
            // nothing would ever close it: close it first, its streams and
            // then its session, while the registry still knows it.
            var id = serverId
            ViewControllerConnection.closeServer(id)
            ViewControllerConnection.removeServer(id)
            page.reloadServers()
            page.serverRemoved(id)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            PlainLabel { text: qsTr("Media servers"); font.bold: true; color: Theme.text; Layout.fillWidth: true }
            PlainButton {
                objectName: "addServerButton"
                text: qsTr("Add server…")
                highlighted: true
                onClicked: serverDialog.openForAdd()
            }
        }

        ListView {
            objectName: "serverList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            model: page.servers
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: serverRow
                objectName: "server_" + modelData.id
                width: ListView.view.width
                height: 48
                color: Theme.panel
                readonly property string serverState: modelData.state || ""
                readonly property string errorText: serverState === "error" || serverState === "connecting" ? ViewControllerConnection.errorString(modelData.id) : ""
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 4
                    spacing: 8
                    Rectangle { width: 10; height: 10; radius: 5; color: Theme.stateColor(serverRow.serverState) }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            PlainLabel { text: Util.oneLine(modelData.title); color: Theme.text; font.bold: true; elide: Text.ElideRight }
                            PlainLabel {
                                // Where and as whom; the stored record never holds the password here.
                                readonly property var record: ViewControllerConnection.serverData(modelData.id)
                                Layout.fillWidth: true
                                text: Util.oneLine((record.address || "") + (record.port > 0 ? ":" + record.port : "") + (record.user ? " · " + record.user : ""))
                                color: Theme.textDim
                                font.pixelSize: Theme.fontSmall
                                elide: Text.ElideRight
                            }
                        }
                        PlainLabel {
                            objectName: "serverState"
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            font.pixelSize: Theme.fontSmall
                            color: serverRow.serverState === "error" ? Theme.error : Theme.textDim
                            text: page.stateText(serverRow.serverState)
                                  + (serverRow.errorText !== "" ? " — " + Util.oneLine(serverRow.errorText) : "")
                        }
                    }
                    PlainButton {
                        objectName: "openServer"
                        text: modelData.state === "inactive" ? qsTr("Open") : qsTr("Close")
                        font.pixelSize: Theme.fontSmall
                        onClicked: {
                            if (modelData.state === "inactive")
                                ViewControllerConnection.openServer(modelData.id)
                            else
                                ViewControllerConnection.closeServer(modelData.id)
                            page.reloadServers()
                        }
                    }
                    PlainButton {
                        objectName: "editServer"
                        text: qsTr("Edit…")
                        font.pixelSize: Theme.fontSmall
                        onClicked: serverDialog.openForEdit(modelData.id, ViewControllerConnection.serverData(modelData.id))
                    }
                    PlainButton {
                        objectName: "removeServer"
                        text: qsTr("Remove…")
                        font.pixelSize: Theme.fontSmall
                        onClicked: {
                            removeDialog.serverId = modelData.id
                            removeDialog.serverTitle = modelData.title
                            removeDialog.open()
                        }
                    }
                }
            }
            PlainLabel {
                anchors.centerIn: parent
                visible: page.servers.length === 0
                color: Theme.textDim
                text: qsTr("No server yet. Add one to see its cameras.")
            }
        }
    }
}
