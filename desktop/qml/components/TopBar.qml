import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import "Util.js" as Util

// Tabs, live layouts and the window commands.
Rectangle {
    id: bar
    implicitHeight: 36
    color: Theme.panel

    // The pages of the tabs, in their order; each has a title.
    property var pages: []
    property int currentTab: 0
    // Whether the live grid is shown, with its layout buttons.
    property bool layoutsShown: false
    property int liveColumns: 2
    property bool fullScreen: false
    property bool stayOnTop: false

    signal tabRequested(int index)
    signal layoutRequested(int columns)
    signal fullScreenRequested()
    signal stayOnTopRequested(bool on)
    signal restartRequested()
    signal exitRequested()

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 4
        spacing: 2

        Image {
            source: "../res/logo/icon_265x256.png"
            sourceSize.width: 24
            sourceSize.height: 24
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
        }
        PlainLabel {
            text: "Vorlan Mirel"
            font.bold: true
            color: Theme.text
            Layout.rightMargin: 8
        }

        Repeater {
            model: bar.pages
            delegate: PlainTabButton {
                objectName: "tab" + index
                text: modelData.title
                checked: bar.currentTab === index
                checkable: false
                implicitHeight: bar.height
                font.pixelSize: Theme.fontNormal
                onClicked: bar.tabRequested(index)
            }
        }

        Item { Layout.fillWidth: true }

        Repeater {
            model: [1, 2, 3, 4]
            delegate: PlainToolButton {
                objectName: "layout" + modelData
                visible: bar.layoutsShown
                text: modelData + "×" + modelData
                checkable: false
                highlighted: bar.liveColumns === modelData
                font.pixelSize: Theme.fontSmall
                tip: Util.format(qsTr("%1 camera(s) (Ctrl+%2)"), modelData * modelData, modelData)
                onClicked: bar.layoutRequested(modelData)
            }
        }

        ToolSeparator {}

        PlainToolButton {
            objectName: "fullScreenButton"
            text: bar.fullScreen ? "⇱" : "⇲"
            tip: bar.fullScreen ? qsTr("Leave full screen (F11)") : qsTr("Full screen (F11)")
            onClicked: bar.fullScreenRequested()
        }
        PlainToolButton {
            objectName: "stayOnTopButton"
            text: "⊤"
            checkable: true
            checked: bar.stayOnTop
            tip: qsTr("Stay on top of other windows")
            onToggled: bar.stayOnTopRequested(checked)
        }
        PlainToolButton {
            objectName: "restartButton"
            text: "↻"
            tip: qsTr("Restart the user interface")
            onClicked: bar.restartRequested()
        }
        PlainToolButton {
            objectName: "exitButton"
            text: "✕"
            tip: qsTr("Exit")
            onClicked: bar.exitRequested()
        }
    }
}
