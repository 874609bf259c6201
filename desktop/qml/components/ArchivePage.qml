import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import ChannelType 1.0
import "Util.js" as Util

// Archive: sources by computer, a calendar of days with recordings, one
// timeline strip per source, replay controls and the archive video tiles.
Rectangle {
    id: page
    color: Theme.window

    property bool active: false
    property QtObject settings
    property bool playerReady: false
    property bool starting: false
    property bool playing: false
    property real speed: 100
    property var sources: []
    // Record ids shown as video tiles (at most four).
    property var shown: []
    property int selectedTile: 0
    // The visible window of the timeline, and the replay time.
    property date windowStart: Util.startOfDay(new Date())
    property real spanMs: 24 * 3600 * 1000
    property var cursorTime: null
    readonly property var zoomSteps: [24, 12, 6, 3, 1]

    signal message(string text, bool isError)

    function windowEnd() {
        return new Date(windowStart.getTime() + spanMs)
    }
    function cursorRatio() {
        return cursorTime ? (cursorTime.getTime() - windowStart.getTime()) / spanMs : -1
    }

    function startPlayer() {
        if (ViewControllerPlayback.isInitialized()) {
            playerReady = true
            reloadSources()
            return
        }
        starting = true
        ViewControllerPlayback.playerOn()
        // Without an active server nothing answers.
        if (ViewControllerConnection.servers().filter(function(s) { return s.state === "active" }).length === 0) {
            starting = false
        }
    }

    function reloadSources() {
        var list = ViewControllerPlayback.devices("", 0)
        var rows = []
        for (var i = 0; i < list.length; ++i) {
            var s = list[i]
            rows.push({ id: String(s.id), serverId: s.serverId, name: Util.oneLine(s.name), type: String(s.type),
                        section: s.sectionTitle !== undefined ? Util.oneLine(s.sectionTitle) : qsTr("Other sources") })
        }
        rows.sort(function(a, b) { return (a.section + "\u0001" + a.name) < (b.section + "\u0001" + b.name) ? -1 : 1 })
        sources = rows
        var keep = []
        for (var k = 0; k < shown.length; ++k) {
            if (rows.some(function(r) { return r.id === shown[k] }))
                keep.push(shown[k])
        }
        if (keep.length === 0) {
            for (var j = 0; j < rows.length && keep.length < 4; ++j) {
                if (rows[j].type === "camera")
                    keep.push(rows[j].id)
            }
        }
        shown = keep
        requestDays()
        requestFragments()
    }

    function source(id) {
        for (var i = 0; i < sources.length; ++i) {
            if (sources[i].id === id)
                return sources[i]
        }
        return null
    }

    function toggleShown(id) {
        var list = shown.slice(0)
        var at = list.indexOf(id)
        if (at >= 0)
            list.splice(at, 1)
        else if (list.length < 4)
            list.push(id)
        else
            message(qsTr("At most four archive tiles: hide one first."), true)
        shown = list
    }

    function requestDays() {
        var first = calendar.firstOfMonth()
        var last = new Date(first.getFullYear(), first.getMonth() + 1, 1)
        ViewControllerPlayback.getRecordsOnDays(sources.map(function(s) { return s.id }), Util.isoLocal(first), Util.isoLocal(last))
    }

    function requestFragments() {
        if (!playerReady)
            return
        ViewControllerPlayback.requestFragments(Util.isoLocal(windowStart), Util.isoLocal(windowEnd()),
                                                Util.isoLocal(windowStart), timelines.width)
    }

    function setWindow(start, span) {
        windowStart = start
        spanMs = span
        requestFragments()
    }

    function zoom(hours) {
        var centre = cursorTime && cursorRatio() >= 0 && cursorRatio() <= 1 ? cursorTime.getTime()
                                                                         : windowStart.getTime() + spanMs / 2
        var span = hours * 3600 * 1000
        var start = new Date(centre - span / 2)
        if (hours === 24)
            start = Util.startOfDay(new Date(centre))
        setWindow(start, span)
    }

    function seek(time) {
        cursorTime = time
        var iso = Util.isoLocal(time)
        if (settings && settings.ready)
            settings.setValue(settings.keyPlayerPos, iso)
        ViewControllerPlayback.clearBuffer()
        ViewControllerPlayback.play(iso)
        play()
    }

    function play() {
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
    function frameForward() {
        ViewControllerPlayback.frameForward()
    }
    function frameBackward() {
        ViewControllerPlayback.frameBackward()
    }
    function snapshot() {
        var tile = archiveTiles.itemAt(selectedTile)
        if (!tile || !tile.snapshot())
            message(qsTr("No picture to save: select an archive tile that shows video."), true)
    }

    onActiveChanged: {
        if (active && !playerReady && !starting)
            startPlayer()
    }

    Connections {
        target: ViewControllerPlayback
        function onOnPlayer(ok) {
            page.starting = false
            if (!ok) {
                page.message(qsTr("The archive player could not start: a server lists no computers."), true)
                return
            }
            page.playerReady = true
            page.reloadSources()
        }
        function onUpdated() { page.reloadSources() }
        function onFragmentsPulled() {
            for (var i = 0; i < strips.count; ++i)
                strips.itemAt(i).updatePixmap()
        }
        function onRecordsOnDaysPulled() { calendar.revision++ }
        function onPlayStarted() { page.playing = ViewControllerPlayback.isPlaying() }
        function onPlayStopped() { page.playing = ViewControllerPlayback.isPlaying() }
        function onSpeedChanged() {
            page.speed = Number(ViewControllerPlayback.currentSpeed())
            if (ViewControllerPlayback.isPlaying())
                page.play()
        }
        function onReplayTime(time, isStep) {
            var t = Util.parseIso(String(time))
            if (!t)
                return
            page.cursorTime = t
            // Follow the replay time while it plays or after a step.
            var r = page.cursorRatio()
            if (r < 0 || r > 1)
                page.setWindow(new Date(t.getTime() - page.spanMs / 10), page.spanMs)
        }
    }

    Connections {
        target: ViewControllerConnection
        function onServerOpenned(id) {
            if (page.active && !page.playerReady && !page.starting)
                page.startPlayer()
        }
    }

    // The replay time is asked for once a second while playing.
    Timer {
        interval: 1000
        repeat: true
        running: page.active && page.playing
        onTriggered: ViewControllerPlayback.getReplayTime()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 250
            color: Theme.panel
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 6
                spacing: 6
                ArchiveCalendar {
                    id: calendar
                    objectName: "archiveCalendar"
                    Layout.fillWidth: true
                    hasRecords: function(iso) { return ViewControllerPlayback.containsRecords(iso) }
                    onMonthShown: page.requestDays()
                    onDaySelected: page.setWindow(day, 24 * 3600 * 1000)
                }
                PlainLabel { text: qsTr("Sources"); color: Theme.textDim; font.bold: true; font.pixelSize: Theme.fontSmall }
                ListView {
                    id: sourceList
                    objectName: "archiveSources"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: page.sources
                    ScrollBar.vertical: ScrollBar {}
                    delegate: Column {
                        width: ListView.view.width
                        readonly property bool firstOfSection: index === 0 || page.sources[index - 1].section !== modelData.section
                        Rectangle {
                            visible: parent.firstOfSection
                            width: parent.width
                            height: visible ? 20 : 0
                            color: Theme.panelAlt
                            PlainLabel { x: 4; anchors.verticalCenter: parent.verticalCenter; text: modelData.section; color: Theme.textDim; font.pixelSize: Theme.fontSmall; font.bold: true }
                        }
                        PlainCheckDelegate {
                            objectName: "source_" + modelData.id
                            width: parent.width
                            height: Theme.rowHeight
                            text: modelData.name
                            font.pixelSize: Theme.fontSmall
                            enabled: modelData.type === "camera"
                            checked: page.shown.indexOf(modelData.id) >= 0
                            onClicked: page.toggleShown(modelData.id)
                        }
                    }
                    PlainLabel {
                        anchors.centerIn: parent
                        width: parent.width - 12
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        visible: page.sources.length === 0
                        color: Theme.textDim
                        text: page.starting ? qsTr("Starting the archive player…") : qsTr("No archived sources. Open a server first.")
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // Archive video tiles.
            Item {
                id: tileArea
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property int columns: page.shown.length > 1 ? 2 : 1
                readonly property int rows: page.shown.length > 2 ? 2 : 1
                Repeater {
                    id: archiveTiles
                    model: page.shown
                    delegate: VideoTile {
                        objectName: "archiveTile" + index
                        readonly property var src: page.source(modelData)
                        x: (index % tileArea.columns) * tileArea.width / tileArea.columns
                        y: Math.floor(index / tileArea.columns) * tileArea.height / tileArea.rows
                        width: tileArea.width / tileArea.columns
                        height: tileArea.height / tileArea.rows
                        translation: ChannelType.TranslationArchive
                        active: page.active && page.playerReady && src !== null
                        deviceId: modelData
                        serverId: src ? src.serverId : -1
                        deviceName: src ? src.name : ""
                        selected: page.selectedTile === index
                        onSelectRequested: page.selectedTile = index
                        onRemoveRequested: page.toggleShown(modelData)
                        onEnlargeRequested: {}
                        onSnapshotTaken: page.message(qsTr("Snapshot of \"%1\" saved in %2").arg(deviceName)
                                                      .arg(page.settings && page.settings.ready ? page.settings.text(page.settings.keySnapshotPath) : ""), false)
                    }
                }
                PlainLabel {
                    anchors.centerIn: parent
                    visible: page.shown.length === 0
                    color: Theme.textDim
                    text: qsTr("Tick cameras in the source list to watch their archive.")
                }
            }

            // Replay controls.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 38
                color: Theme.panel
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    spacing: 2
                    TileButton { objectName: "fragmentBackward"; text: "|◀◀"; tip: qsTr("Previous fragment"); implicitWidth: 32; onClicked: ViewControllerPlayback.fragmentBackward([]) }
                    TileButton { objectName: "frameBackward"; text: "◀|"; tip: qsTr("Previous frame (Ctrl+Left)"); implicitWidth: 32; onClicked: page.frameBackward() }
                    TileButton { objectName: "playButton"; text: page.playing ? "■" : "▶"; tip: page.playing ? qsTr("Stop (Space)") : qsTr("Play (Space)"); implicitWidth: 36; onClicked: page.togglePlay() }
                    TileButton { objectName: "frameForward"; text: "|▶"; tip: qsTr("Next frame (Ctrl+Right)"); implicitWidth: 32; onClicked: page.frameForward() }
                    TileButton { objectName: "fragmentForward"; text: "▶▶|"; tip: qsTr("Next fragment"); implicitWidth: 32; onClicked: ViewControllerPlayback.fragmentForward([]) }
                    ToolSeparator {}
                    TileButton { objectName: "slower"; text: "−"; tip: qsTr("Slower"); implicitWidth: 28; onClicked: page.changeSpeed(false) }
                    PlainLabel {
                        objectName: "speedLabel"
                        Layout.preferredWidth: 44
                        horizontalAlignment: Text.AlignHCenter
                        text: Util.speedText(page.speed)
                        color: page.speed === 100 ? Theme.text : Theme.warning
                        font.bold: true
                    }
                    TileButton { objectName: "faster"; text: "+"; tip: qsTr("Faster"); implicitWidth: 28; onClicked: page.changeSpeed(true) }
                    ToolSeparator {}
                    PlainLabel {
                        objectName: "replayTime"
                        text: page.cursorTime ? Util.dayText(page.cursorTime) + " " + Util.timeText(page.cursorTime) : "--:--:--"
                        font.family: "DejaVu Sans Mono"
                        color: Theme.text
                    }
                    Item { Layout.fillWidth: true }
                    PlainLabel { text: qsTr("Zoom"); color: Theme.textDim; font.pixelSize: Theme.fontSmall }
                    Repeater {
                        model: page.zoomSteps
                        delegate: TileButton {
                            objectName: "zoom" + modelData
                            text: modelData + qsTr("h")
                            implicitWidth: 34
                            highlighted: Math.round(page.spanMs / 3600000) === modelData
                            tip: qsTr("Show %1 hour(s)").arg(modelData)
                            onClicked: page.zoom(modelData)
                        }
                    }
                    TileButton { text: "◀"; tip: qsTr("Earlier"); onClicked: page.setWindow(new Date(page.windowStart.getTime() - page.spanMs / 2), page.spanMs) }
                    TileButton { text: "▶"; tip: qsTr("Later"); onClicked: page.setWindow(new Date(page.windowStart.getTime() + page.spanMs / 2), page.spanMs) }
                }
            }

            // Ruler and one strip per source.
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(28 * page.sources.length + 24, 260)
                color: Theme.panel
                Flickable {
                    anchors.fill: parent
                    anchors.margins: 4
                    contentHeight: timelines.implicitHeight
                    clip: true
                    ScrollBar.vertical: ScrollBar {}
                    Column {
                        id: timelines
                        objectName: "timelines"
                        width: parent.width
                        spacing: 4
                        // Hour marks of the visible window.
                        Item {
                            id: ruler
                            width: parent.width
                            height: 16
                            readonly property int stepMinutes: page.spanMs >= 12 * 3600000 ? 120 : (page.spanMs >= 6 * 3600000 ? 60 : (page.spanMs >= 3 * 3600000 ? 30 : (page.spanMs >= 3600000 * 2 ? 15 : 5)))
                            Repeater {
                                model: Math.floor(page.spanMs / (ruler.stepMinutes * 60000)) + 1
                                delegate: PlainLabel {
                                    readonly property date t: Util.rulerMark(page.windowStart, ruler.stepMinutes * 60000, index)
                                    x: 150 + (t.getTime() - page.windowStart.getTime()) / page.spanMs * (ruler.width - 150) - width / 2
                                    visible: x + width / 2 <= ruler.width
                                    text: Util.pad(t.getHours()) + ":" + Util.pad(t.getMinutes())
                                    color: Theme.textDim
                                    font.pixelSize: 10
                                }
                            }
                            PlainLabel {
                                text: Util.dayText(page.windowStart)
                                color: Theme.textDim
                                font.pixelSize: 10
                            }
                        }
                        Repeater {
                            id: strips
                            model: page.sources
                            delegate: TimelineStrip {
                                objectName: "timeline_" + modelData.id
                                width: timelines.width
                                recordId: modelData.id
                                serverId: modelData.serverId
                                name: modelData.name
                                isCamera: modelData.type === "camera"
                                cursorRatio: page.cursorRatio()
                                onSeekRequested: page.seek(new Date(page.windowStart.getTime() + ratio * page.spanMs))
                            }
                        }
                    }
                }
            }
        }
    }
}
