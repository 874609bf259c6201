import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15

// Adds a server or edits its stored record. The stored password is never
// shown: an empty password field keeps it.
Dialog {
    id: dialog
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 380
    standardButtons: Dialog.Ok | Dialog.Cancel

    property int serverId: -1
    readonly property string serverTitle: titleField.text.trim()
    readonly property string address: addressField.text.trim()
    readonly property string user: userField.text
    readonly property string password: passwordField.text
    readonly property int port: Number(portField.text)

    function openForAdd() {
        serverId = -1
        title = qsTr("Add server")
        titleField.text = ""
        addressField.text = "http://"
        portField.text = "8080"
        userField.text = ""
        passwordField.text = ""
        open()
        addressField.forceActiveFocus()
    }

    function openForEdit(id, record) {
        serverId = id
        title = qsTr("Edit server")
        titleField.text = record.title || ""
        addressField.text = record.address || ""
        portField.text = record.port !== undefined ? String(record.port) : ""
        userField.text = record.user || ""
        passwordField.text = ""
        open()
        titleField.forceActiveFocus()
    }

    // Enter in any field saves as OK does; Escape cancels (closing the
    // dialog by its close policy rejects it).
    GridLayout {
        anchors.fill: parent
        columns: 2
        columnSpacing: 8
        rowSpacing: 4
        Keys.onReturnPressed: dialog.accept()
        Keys.onEnterPressed: dialog.accept()
        PlainLabel { text: qsTr("Title") }
        TextField { id: titleField; objectName: "serverTitleField"; Layout.fillWidth: true; selectByMouse: true; placeholderText: qsTr("taken from the address when empty") }
        PlainLabel { text: qsTr("Address") }
        TextField { id: addressField; objectName: "serverAddressField"; Layout.fillWidth: true; selectByMouse: true; placeholderText: "http://192.168.0.10" }
        PlainLabel { text: qsTr("Port") }
        TextField { id: portField; objectName: "serverPortField"; Layout.fillWidth: true; selectByMouse: true; validator: IntValidator { bottom: 1; top: 65535 } }
        PlainLabel { text: qsTr("User") }
        TextField { id: userField; objectName: "serverUserField"; Layout.fillWidth: true; selectByMouse: true }
        PlainLabel { text: qsTr("Password") }
        TextField {
            id: passwordField
            objectName: "serverPasswordField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            placeholderText: dialog.serverId >= 0 ? qsTr("unchanged") : ""
        }
    }
}
