import QtQuick 2.15
import QtQuick.Controls 2.15
import TimeLineQuickItem 1.0

// One archived source on the timeline: its recording picture, the replay
// cursor, and a click that asks to play from the clicked time.
Item {
    id: strip
    implicitHeight: 24

    property string recordId: ""
    property int serverId: -1
    property string name: ""
    property bool isCamera: true
    property real cursorRatio: -1
    // The time window under the ruler: only its picture is shown.
    property date windowStart
    property date windowEnd

    signal seekRequested(real ratio)

    // A strip made as it scrolls into view shows the picture there is; the
    // item fetches the next one itself when it is painted.
    Component.onCompleted: picture.updatePixmap()

    PlainLabel {
        width: Theme.timelineLabelWidth - 6
        anchors.verticalCenter: parent.verticalCenter
        text: (strip.isCamera ? "● " : "♪ ") + strip.name
        elide: Text.ElideRight
        color: Theme.text
        font.pixelSize: Theme.fontSmall
    }

    Rectangle {
        id: track
        objectName: "track"
        x: Theme.timelineLabelWidth
        width: parent.width - Theme.timelineLabelWidth
        height: parent.height
        color: Theme.track
        border.width: 1
        border.color: Theme.border

        TimeLineQuickItem {
            id: picture
            anchors.fill: parent
            anchors.margins: 1
            deviceId: strip.recordId
            serverId: strip.serverId
            windowStart: strip.windowStart
            windowEnd: strip.windowEnd
        }

        // Until the picture of this window is painted: the one before
        // belongs to another time and would misread as this one's.
        PlainLabel {
            objectName: "stripPending"
            anchors.centerIn: parent
            visible: picture.pending
            text: qsTr("Loading…")
            color: Theme.textDim
            font.pixelSize: Theme.fontSmall
        }

        Rectangle {
            visible: strip.cursorRatio >= 0 && strip.cursorRatio <= 1
            x: strip.cursorRatio * track.width - 1
            width: 2
            height: parent.height
            color: Theme.cursor
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: strip.seekRequested(Math.max(0, Math.min(1, mouse.x / width)))
        }
    }
}
