import QtQuick 2.15
import QtQuick.Layouts 1.15

// A failure shown as a failure, never as an empty result: its text and a
// button that tries again. Shown while it has a text.
Rectangle {
    id: bar

    property string text: ""
    // A try is under way: the button waits for its outcome.
    property bool busy: false
    // The text above the button, for a narrow panel; else the button beside
    // it, on one line.
    property bool stacked: false
    // The object names of the text and of the button, for the tests.
    property string textName: ""
    property string retryName: ""
    // The font of the text; the button's takes its size.
    property alias font: label.font

    signal retryRequested()

    visible: text !== ""
    implicitHeight: visible ? grid.implicitHeight + grid.anchors.topMargin + grid.anchors.bottomMargin : 0
    radius: stacked ? 3 : 0
    color: Theme.errorBack
    border.color: Theme.error

    GridLayout {
        id: grid
        anchors.fill: parent
        anchors.margins: bar.stacked ? 6 : 4
        anchors.leftMargin: bar.stacked ? 6 : 8
        columns: bar.stacked ? 1 : 2
        rowSpacing: Theme.spacing
        columnSpacing: 8

        PlainLabel {
            id: label
            objectName: bar.textName
            Layout.fillWidth: true
            text: bar.text
            wrapMode: bar.stacked ? Text.Wrap : Text.NoWrap
            maximumLineCount: 8
            elide: Text.ElideRight
            color: Theme.text
        }
        PlainButton {
            objectName: bar.retryName
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            text: qsTr("Try again")
            font.pixelSize: label.font.pixelSize
            enabled: !bar.busy
            onClicked: bar.retryRequested()
        }
    }
}
