import QtQuick 2.15
import QtQuick.Controls 2.15
import "Util.js" as Util

// The archive's timeline: the ruler of the time window and one strip per
// source. Only the strips in view exist; the player is told which they are,
// so that it paints only their pictures, and asked for the pictures of the
// window whenever the window moves.
Rectangle {
    id: timeline
    implicitHeight: Math.min(stripPitch * sources.length + 28, 264)
    color: Theme.panel

    property TimeWindow timeWindow
    // The archived sources, one strip each.
    property var sources: []
    // Whether the player lists these sources: the pictures are asked for
    // only then, once the view has said which strips it shows.
    property bool ready: false
    // The Util.deviceKey()s of the sources whose strips are in view.
    property var stripsInView: []
    readonly property int stripPitch: 28

    // The strips in view changed, and are laid out.
    signal stripsShown()
    signal seekRequested(date time)

    // The strips in view, from the list's position.
    function updateView(force) {
        var first = Math.max(0, Math.floor((strips.contentY - strips.originY) / stripPitch))
        var last = Math.min(sources.length - 1, Math.floor((strips.contentY - strips.originY + strips.height) / stripPitch))
        var keys = []
        for (var i = first; i <= last; ++i)
            keys.push(Util.deviceKey(sources[i].serverId, sources[i].id))
        if (!force && keys.join("\u0001") === stripsInView.join("\u0001"))
            return
        stripsInView = keys
        ViewControllerPlayback.showSources(keys)
        // Strips listed a moment ago are not laid out yet and have no
        // height: what depends on them waits until they have, rather than
        // taking the first one now and all of them again a moment later.
        if (strips.height > 0)
            stripsShown()
    }

    function requestFragments() {
        if (!ready)
            return
        ViewControllerPlayback.requestFragments(Util.isoLocal(timeWindow.start), Util.isoLocal(timeWindow.end),
                                                Util.isoLocal(timeWindow.start), strips.width)
    }

    Connections {
        target: timeline.timeWindow
        function onMoved() { timeline.requestFragments() }
    }

    Timer {
        id: viewChange
        interval: 150
        onTriggered: timeline.updateView(false)
    }

    // Hour marks of the visible window.
    Item {
        id: ruler
        x: 4
        y: 4
        width: strips.width - 12
        height: 16
        readonly property real span: timeline.timeWindow.span
        readonly property int stepMinutes: span >= 12 * 3600000 ? 120 : (span >= 6 * 3600000 ? 60 : (span >= 3 * 3600000 ? 30 : (span >= 3600000 * 2 ? 15 : 5)))
        Repeater {
            model: Math.floor(ruler.span / (ruler.stepMinutes * 60000)) + 1
            delegate: PlainLabel {
                readonly property date t: Util.rulerMark(timeline.timeWindow.start, ruler.stepMinutes * 60000, index)
                x: Theme.timelineLabelWidth + (t.getTime() - timeline.timeWindow.start.getTime()) / ruler.span * (ruler.width - Theme.timelineLabelWidth) - width / 2
                visible: x + width / 2 <= ruler.width
                text: Util.minuteText(t)
                color: Theme.textDim
                font.pixelSize: Theme.fontTiny
            }
        }
        PlainLabel {
            text: Util.dayText(timeline.timeWindow.start)
            color: Theme.textDim
            font.pixelSize: Theme.fontTiny
        }
    }

    ListView {
        id: strips
        objectName: "timelines"
        anchors.fill: parent
        anchors.margins: 4
        anchors.topMargin: 24
        clip: true
        spacing: timeline.stripPitch - 24
        model: timeline.sources
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        onContentYChanged: viewChange.restart()
        onHeightChanged: viewChange.restart()
        delegate: TimelineStrip {
            objectName: "timeline_" + modelData.id
            // Room for the scroll bar.
            width: strips.width - 12
            recordId: modelData.id
            serverId: modelData.serverId
            name: modelData.name
            isCamera: modelData.type === "camera"
            cursorRatio: timeline.timeWindow.cursorRatio
            windowStart: timeline.timeWindow.start
            windowEnd: timeline.timeWindow.end
            onSeekRequested: timeline.seekRequested(new Date(timeline.timeWindow.start.getTime() + ratio * timeline.timeWindow.span))
        }
    }
}
