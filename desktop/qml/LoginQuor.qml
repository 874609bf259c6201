import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import "components"

// Login window: user name and password for the login session, and a way to
// add a first server. Dense enough for the 420×180 window it opens with the
// first time; a larger window gives the fields more room.
Rectangle {
    id: root
    objectName: "root"
    // The window keeps the size stored for it (or given by its owner);
    // the content follows the window.
    width: Window.window && Window.window.width > 0 ? Window.window.width : 420
    height: Window.window && Window.window.height > 0 ? Window.window.height : 180
    color: Theme.window

    Material.theme: Material.Dark
    Material.accent: Theme.accent

    signal addServer(string title)

    property bool signingIn: false

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: Theme.spacing

        RowLayout {
            spacing: 8
            Image {
                source: "res/logo/icon_265x256.png"
                sourceSize.width: 20
                sourceSize.height: 20
            }
            PlainLabel { text: qsTr("Sign in"); font.pixelSize: 14; font.bold: true; color: Theme.text }
            PlainLabel {
                Layout.fillWidth: true
                visible: root.signingIn
                text: qsTr("Signing in as %1…").arg(login.text)
                elide: Text.ElideRight
                color: Theme.textDim
                font.pixelSize: Theme.fontSmall
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            TextField {
                id: login
                objectName: "loginField"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                placeholderText: qsTr("User")
                selectByMouse: true
            }
            TextField {
                id: password
                objectName: "passwordField"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                placeholderText: qsTr("Password")
                echoMode: TextInput.Password
                onAccepted: signIn.clicked()
            }
            PlainButton {
                id: signIn
                objectName: "signInButton"
                text: qsTr("Sign in")
                highlighted: true
                enabled: login.text !== ""
                onClicked: {
                    ViewControllerSession.open(login.text, password.text)
                    root.signingIn = true
                }
            }
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            TextField {
                id: serverTitle
                objectName: "serverTitleField"
                Layout.fillWidth: true
                placeholderText: qsTr("New server title")
                selectByMouse: true
            }
            PlainButton {
                objectName: "addServerButton"
                text: qsTr("Add server…")
                enabled: serverTitle.text.trim() !== ""
                onClicked: root.addServer(serverTitle.text.trim())
            }
        }
    }
}
