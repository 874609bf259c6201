import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import "components"

// Welcome dialog: the first server of a realm. The window reads the
// properties below when addServer() is emitted.
Rectangle {
    id: root
    objectName: "root"
    // The window keeps the size stored for it (or given by its owner);
    // the content follows the window.
    width: Window.window && Window.window.width > 0 ? Window.window.width : 620
    height: Window.window && Window.window.height > 0 ? Window.window.height : 500
    color: Theme.window

    Material.theme: Material.Dark
    Material.accent: Theme.accent

    signal addServer()
    signal reject()

    property string realm: ""
    property string serverTitle: titleField.text.trim()
    property string serverAddress: addressField.text.trim()
    property int serverPort: Number(portField.text)
    property string serverLogin: loginField.text

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        RowLayout {
            spacing: 10
            Image {
                source: "res/logo/icon_265x256.png"
                sourceSize.width: 48
                sourceSize.height: 48
            }
            ColumnLayout {
                spacing: 2
                PlainLabel { text: qsTr("Welcome"); font.pixelSize: 20; font.bold: true; color: Theme.text }
                PlainLabel {
                    text: root.realm !== "" ? qsTr("Add a media server to the realm \"%1\".").arg(root.realm)
                                            : qsTr("Add a media server; a realm of its title is created for it.")
                    color: Theme.textDim
                    wrapMode: Text.WordWrap
                }
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 10
            rowSpacing: 6
            PlainLabel { text: qsTr("Server title") }
            TextField { id: titleField; objectName: "serverTitleField"; Layout.fillWidth: true; selectByMouse: true; text: root.realm }
            PlainLabel { text: qsTr("Address") }
            TextField { id: addressField; objectName: "serverAddressField"; Layout.fillWidth: true; selectByMouse: true; placeholderText: "http://192.168.0.10" }
            PlainLabel { text: qsTr("Port") }
            TextField { id: portField; objectName: "serverPortField"; Layout.fillWidth: true; selectByMouse: true; text: "8080"; validator: IntValidator { bottom: 1; top: 65535 } }
            PlainLabel { text: qsTr("Login") }
            TextField { id: loginField; objectName: "serverLoginField"; Layout.fillWidth: true; selectByMouse: true }
        }

        PlainLabel {
            Layout.fillWidth: true
            visible: root.serverTitle === "" || root.serverAddress === ""
            text: qsTr("A title and an address are needed.")
            color: Theme.warning
            font.pixelSize: Theme.fontSmall
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            PlainButton {
                objectName: "rejectButton"
                text: qsTr("Cancel")
                onClicked: root.reject()
            }
            PlainButton {
                objectName: "addButton"
                text: qsTr("Add server")
                highlighted: true
                enabled: root.serverTitle !== "" && root.serverAddress !== ""
                onClicked: root.addServer()
            }
        }
    }
}
