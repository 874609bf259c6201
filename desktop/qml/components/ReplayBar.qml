import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import "Util.js" as Util

// The archive's replay controls: play and stop, frame and fragment steps,
// the speed ladder, the replay time, and the zoom and steps of the time
// window. While the page is shown and the replay plays, the replay time is
// asked for once a second.
Rectangle {
    id: bar
    implicitHeight: 38
    color: Theme.panel

    property TimeWindow timeWindow
    property bool active: false
    property bool playing: false
    property real speed: 100
    readonly property var zoomSteps: [24, 12, 6, 3, 1]

    // Plays at the speed chosen on the ladder (the normal one from a
    // standstill), and the view follows the replay time again.
    function play() {
        timeWindow.follow = true
        var s = Number(ViewControllerPlayback.currentSpeed())
        ViewControllerPlayback.setSpeed(s !== 0 ? s : Number(ViewControllerPlayback.normalSpeed()))
    }
    function togglePlay() {
        if (ViewControllerPlayback.isPlaying())
            ViewControllerPlayback.stop()
        else
            play()
    }
    function changeSpeed(up) {
        if (up)
            ViewControllerPlayback.upSpeed()
        else
            ViewControllerPlayback.downSpeed()
    }
    // A step shows one frame: the replay stops first.
    function frameForward() {
        if (ViewControllerPlayback.isPlaying())
            ViewControllerPlayback.stop()
        ViewControllerPlayback.frameForward()
    }
    function frameBackward() {
        if (ViewControllerPlayback.isPlaying())
            ViewControllerPlayback.stop()
        ViewControllerPlayback.frameBackward()
    }

    Connections {
        target: ViewControllerPlayback
        function onPlayStarted() { bar.playing = ViewControllerPlayback.isPlaying() }
        function onPlayStopped() { bar.playing = ViewControllerPlayback.isPlaying() }
        function onSpeedChanged() {
            bar.speed = Number(ViewControllerPlayback.currentSpeed())
            if (ViewControllerPlayback.isPlaying())
                bar.play()
        }
    }

    Timer {
        interval: 1000
        repeat: true
        running: bar.active && bar.playing
        onTriggered: ViewControllerPlayback.getReplayTime()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 6
        spacing: 2
        SmallToolButton { objectName: "fragmentBackward"; text: "|◀◀"; tip: qsTr("Previous fragment"); implicitWidth: 32; onClicked: ViewControllerPlayback.fragmentBackward([]) }
        SmallToolButton { objectName: "frameBackward"; countsEveryClick: true; text: "◀|"; tip: qsTr("Previous frame (Ctrl+Left)"); implicitWidth: 32; onClicked: bar.frameBackward() }
        SmallToolButton { objectName: "playButton"; text: bar.playing ? "■" : "▶"; tip: bar.playing ? qsTr("Stop (Space)") : qsTr("Play (Space)"); implicitWidth: 36; onClicked: bar.togglePlay() }
        SmallToolButton { objectName: "frameForward"; countsEveryClick: true; text: "|▶"; tip: qsTr("Next frame (Ctrl+Right)"); implicitWidth: 32; onClicked: bar.frameForward() }
        SmallToolButton { objectName: "fragmentForward"; text: "▶▶|"; tip: qsTr("Next fragment"); implicitWidth: 32; onClicked: ViewControllerPlayback.fragmentForward([]) }
        ToolSeparator {}
        SmallToolButton { objectName: "slower"; countsEveryClick: true; text: "−"; tip: qsTr("Slower"); implicitWidth: 28; onClicked: bar.changeSpeed(false) }
        PlainLabel {
            objectName: "speedLabel"
            Layout.preferredWidth: 44
            horizontalAlignment: Text.AlignHCenter
            text: Util.speedText(bar.speed)
            color: bar.speed === 100 ? Theme.text : Theme.warning
            font.bold: true
        }
        SmallToolButton { objectName: "faster"; countsEveryClick: true; text: "+"; tip: qsTr("Faster"); implicitWidth: 28; onClicked: bar.changeSpeed(true) }
        ToolSeparator {}
        // Whole seconds while playing; milliseconds while stopped, so that a
        // frame step shows.
        PlainLabel {
            objectName: "replayTime"
            readonly property var time: bar.timeWindow.cursor
            text: time ? Util.dayText(time) + " " + (bar.playing ? Util.timeText(time) : Util.timeTextMs(time)) : "--:--:--"
            font.family: Theme.monoFont
            color: Theme.text
        }
        Item { Layout.fillWidth: true }
        PlainLabel { text: qsTr("Zoom"); color: Theme.textDim; font.pixelSize: Theme.fontSmall }
        Repeater {
            model: bar.zoomSteps
            delegate: SmallToolButton {
                objectName: "zoom" + modelData
                text: modelData + qsTr("h")
                implicitWidth: 34
                highlighted: Math.round(bar.timeWindow.span / 3600000) === modelData
                tip: qsTr("Show %1 hour(s)").arg(modelData)
                onClicked: bar.timeWindow.zoom(modelData)
            }
        }
        SmallToolButton { objectName: "earlier"; countsEveryClick: true; text: "◀"; tip: qsTr("Earlier"); onClicked: bar.timeWindow.earlier() }
        SmallToolButton { objectName: "later"; countsEveryClick: true; text: "▶"; tip: qsTr("Later"); onClicked: bar.timeWindow.later() }
    }
}
