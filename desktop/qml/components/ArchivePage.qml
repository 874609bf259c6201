import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import ChannelType 1.0
import DeviceTypeView 1.0
import "Util.js" as Util

// Archive: sources by computer, a calendar of days with recordings, one
// timeline strip per source, replay controls and the archive video tiles.
// The player runs while the page is shown: leaving the page switches it off,
// which drops the servers' replay pools and the archive data.
Rectangle {
    id: page
    color: Theme.window

    property bool active: false
    property UiSettings settings
    property bool playerReady: false
    property bool starting: false
    // Why the player did not start, or which servers it left out; empty when
    // every server answered.
    property string failure: ""
    property bool playing: false
    property real speed: 100
    // The archived sources, by computer and name: {id, serverId, name, type,
    // section}. Replaced only when they change, so the lists keep their place.
    property var sources: []
    // Whether the sources of this start are listed: the timeline is asked
    // for only then, once the view has said which strips it shows.
    property bool listed: false
    // The archive tiles: fixed slots, each null or {id, serverId}. A tile's
    // stream stays open while the other slots change.
    readonly property int maxTiles: 4
    property var slots: [null, null, null, null]
    // The tiles of slots whose source is listed: until the sources of a start
    // are listed, or when a slot's source is gone, its tile waits.
    readonly property var shownSlots: slots.map(function(s) { return s !== null && source(s) !== null })
    readonly property int shownCount: shownSlots.filter(function(shown) { return shown }).length
    // Whether the operator chose the tiles; until then the first cameras fill them.
    property bool tilesChosen: false
    property int selectedTile: 0
    // The visible window of the timeline, and the replay time.
    property date windowStart: Util.startOfDay(new Date())
    property real spanMs: 24 * 3600 * 1000
    property var cursorTime: null
    // The view follows the replay time until the operator moves it by hand;
    // a seek or play follows again.
    property bool follow: true
    readonly property var zoomSteps: [24, 12, 6, 3, 1]
    // The Util.deviceKey()s of the sources whose strips are in view.
    property var stripsInView: []
    readonly property int stripPitch: 28
    // How long a start may take before the page says it got no answer.
    property int startTimeout: 60000

    signal message(string text, bool isError)

    function windowEnd() {
        return new Date(windowStart.getTime() + spanMs)
    }
    function cursorRatio() {
        return cursorTime ? (cursorTime.getTime() - windowStart.getTime()) / spanMs : -1
    }

    function startPlayer() {
        failure = ""
        starting = true
        startLimit.restart()
        // Answers with onPlayer, at once when there is nothing to do.
        ViewControllerPlayback.playerOn()
    }

    // Leaving the page: the position is kept for the next start, and the
    // player goes off after the tiles have closed their streams.
    function switchOff() {
        if (active)
            return
        if (cursorTime && settings)
            settings.playerPos = Util.isoLocal(cursorTime)
        startLimit.stop()
        starting = false
        playerReady = false
        ViewControllerPlayback.playerOff()
        listed = false
        sources = []
        stripsInView = []
        // Thousands of sources' rows are garbage now: collected at once, so
        // that the memory goes back with the player's own.
        gc()
    }

    // Another try after a failure, or when the player never came on.
    function retry() {
        if (active && !starting && (failure !== "" || !playerReady))
            startPlayer()
    }

    // The replay starts where the operator left it, and plays.
    function begin() {
        var stored = settings ? Util.parseIso(settings.playerPos) : null
        if (stored)
            cursorTime = stored
        followCursor()
        play()
    }

    // A large server lists thousands of sources: they are read and sorted in
    // one pass of the event loop, and shown in the next, so that the window
    // keeps answering.
    function reloadSources() {
        if (!playerReady)
            return
        var names = Util.computerNames(ViewControllerDevice.devices("", DeviceTypeView.ViewComputer))
        var list = ViewControllerPlayback.devices("", 0)
        var rows = []
        for (var i = 0; i < list.length; ++i) {
            var s = list[i]
            var section = qsTr("Other sources")
            if (s.sectionTitle !== undefined) {
                var computer = Util.oneLine(s.sectionTitle)
                section = Util.computerLabel(names[Util.deviceKey(s.serverId, computer)], computer)
            }
            rows.push(Util.deviceEntry(s, { section: section, order: section + "\u0001" + Util.oneLine(s.name).toLowerCase() }))
        }
        rows.sort(Util.byKeys(["order"]))
        Qt.callLater(listSources, rows)
    }

    function listSources(rows) {
        if (!playerReady)
            return
        if (!sameSources(rows, sources))
            sources = rows
        listed = true
        keepSlots()
        // The view says what it shows before the timeline is asked for.
        updateView(true)
        requestFragments()
    }

    function sameSources(a, b) {
        if (a.length !== b.length)
            return false
        for (var i = 0; i < a.length; ++i) {
            if (a[i].id !== b[i].id || a[i].serverId !== b[i].serverId || a[i].name !== b[i].name
                    || a[i].section !== b[i].section)
                return false
        }
        return true
    }

    function source(slot) {
        if (!slot)
            return null
        for (var i = 0; i < sources.length; ++i) {
            if (Util.isDevice(sources[i], slot.id, slot.serverId))
                return sources[i]
        }
        return null
    }

    // Slots of sources that are gone are freed; before the operator chose,
    // empty slots take the first cameras.
    function keepSlots() {
        var list = slots.slice(0)
        var changed = false
        for (var i = 0; i < maxTiles; ++i) {
            if (list[i] && !source(list[i])) {
                list[i] = null
                changed = true
            }
        }
        for (var j = 0; !tilesChosen && j < sources.length && list.indexOf(null) >= 0; ++j) {
            var row = sources[j]
            if (row.type === "camera" && Util.indexOfDevice(list, row.id, row.serverId) < 0) {
                list[list.indexOf(null)] = { id: row.id, serverId: row.serverId }
                changed = true
            }
        }
        if (changed)
            slots = list
    }

    function toggleShown(id, serverId) {
        tilesChosen = true
        var list = slots.slice(0)
        var at = Util.indexOfDevice(list, id, serverId)
        if (at >= 0)
            list[at] = null
        else if (list.indexOf(null) >= 0)
            list[list.indexOf(null)] = { id: id, serverId: serverId }
        else
            message(qsTr("At most four archive tiles: hide one first."), true)
        slots = list
    }

    // The strips in view, from the list's position: the player paints only
    // their pictures, and the calendar marks their days.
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
        // After the timeline's request: the strips come first. Strips listed
        // a moment ago are not laid out yet and have no height: the days are
        // asked once they have, for all the strips then in view, rather than
        // for the first one now and again for all of them.
        if (strips.height > 0)
            Qt.callLater(requestDays)
    }

    function requestDays() {
        if (!playerReady)
            return
        // The days are asked by record id, of every server that has it.
        var ids = stripsInView.map(function(key) { return key.substring(key.indexOf("/") + 1) })
        for (var i = 0; i < maxTiles; ++i) {
            if (slots[i] && ids.indexOf(slots[i].id) < 0)
                ids.push(slots[i].id)
        }
        var first = calendar.firstOfMonth()
        var last = new Date(first.getFullYear(), first.getMonth() + 1, 1)
        ViewControllerPlayback.getRecordsOnDays(ids, Util.isoLocal(first), Util.isoLocal(last))
    }

    function requestFragments() {
        if (!playerReady || !listed)
            return
        ViewControllerPlayback.requestFragments(Util.isoLocal(windowStart), Util.isoLocal(windowEnd()),
                                                Util.isoLocal(windowStart), strips.width)
    }

    function setWindow(start, span) {
        windowStart = start
        spanMs = span
        requestFragments()
    }

    // The operator moves the view: it stays where it was put.
    function moveWindow(start, span) {
        follow = false
        setWindow(start, span)
    }

    function followCursor() {
        follow = true
        var r = cursorRatio()
        if (cursorTime && (r < 0 || r > 1))
            setWindow(new Date(cursorTime.getTime() - spanMs / 10), spanMs)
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
        if (settings)
            settings.playerPos = iso
        ViewControllerPlayback.clearBuffer()
        ViewControllerPlayback.play(iso)
        play()
    }

    function play() {
        follow = true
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
    function snapshot() {
        var tile = archiveTiles.itemAt(selectedTile)
        if (!tile || !tile.snapshot())
            message(qsTr("No picture to save: select an archive tile that shows video."), true)
    }
    function reopenFailedTiles() {
        for (var i = 0; i < maxTiles; ++i) {
            var tile = archiveTiles.itemAt(i)
            if (tile && tile.status === "error")
                tile.reopen()
        }
    }

    onActiveChanged: {
        if (active) {
            if (!playerReady && !starting)
                startPlayer()
        } else {
            Qt.callLater(switchOff)
        }
    }

    Connections {
        target: ViewControllerPlayback
        function onOnPlayer(ok) {
            var fresh = page.starting
            page.starting = false
            startLimit.stop()
            if (!page.active)
                return
            page.failure = Util.oneLine(ViewControllerPlayback.errorString())
            if (!ok) {
                if (page.failure === "")
                    page.failure = qsTr("The archive player could not start.")
                return
            }
            page.playerReady = true
            Qt.callLater(page.reloadSources)
            if (fresh)
                page.begin()
            else
                page.reopenFailedTiles()
        }
        function onUpdated() { Qt.callLater(page.reloadSources) }
        function onRecordsOnDaysPulled() { calendar.revision++ }
        function onPlayStarted() { page.playing = ViewControllerPlayback.isPlaying() }
        function onPlayStopped() { page.playing = ViewControllerPlayback.isPlaying() }
        function onSpeedChanged() {
            page.speed = Number(ViewControllerPlayback.currentSpeed())
            if (ViewControllerPlayback.isPlaying())
                page.play()
        }
        function onReplayTime(time, isFragmentTarget) {
            var t = Util.parseIso(String(time))
            if (!t)
                return
            page.cursorTime = t
            if (isFragmentTarget || page.follow)
                page.followCursor()
        }
    }

    // A server that opens or closes may be what the start was missing.
    Connections {
        target: ViewControllerConnection
        function onServerOpenned(id) { page.retry() }
        function onServerClosed(id) { page.retry() }
    }

    // A start never waits without a limit.
    Timer {
        id: startLimit
        interval: page.startTimeout
        onTriggered: {
            if (!page.starting)
                return
            page.starting = false
            page.failure = qsTr("The servers did not answer the archive player in time.")
        }
    }

    // The replay time is asked for once a second while playing.
    Timer {
        interval: 1000
        repeat: true
        running: page.active && page.playing
        onTriggered: ViewControllerPlayback.getReplayTime()
    }

    Timer {
        id: viewChange
        interval: 150
        onTriggered: page.updateView(false)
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
                    onDaySelected: page.moveWindow(day, 24 * 3600 * 1000)
                }
                FailureBar {
                    objectName: "archiveFailureBox"
                    Layout.fillWidth: true
                    stacked: true
                    font.pixelSize: Theme.fontSmall
                    textName: "archiveFailure"
                    retryName: "archiveRetry"
                    text: page.failure
                    busy: page.starting
                    onRetryRequested: page.startPlayer()
                }
                PlainLabel { text: qsTr("Sources"); color: Theme.textDim; font.bold: true; font.pixelSize: Theme.fontSmall }
                ListView {
                    id: sourceList
                    objectName: "archiveSources"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: page.sources
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    delegate: Column {
                        width: ListView.view.width - 12
                        readonly property bool firstOfSection: index === 0 || page.sources[index - 1].section !== modelData.section
                        SectionHeader {
                            objectName: "archiveSection"
                            visible: parent.firstOfSection
                            width: parent.width
                            height: visible ? implicitHeight : 0
                            text: modelData.section
                        }
                        PlainCheckDelegate {
                            objectName: "source_" + modelData.id
                            width: parent.width
                            height: Theme.rowHeight
                            text: modelData.name
                            font.pixelSize: Theme.fontSmall
                            enabled: modelData.type === "camera"
                            checked: Util.indexOfDevice(page.slots, modelData.id, modelData.serverId) >= 0
                            onClicked: page.toggleShown(modelData.id, modelData.serverId)
                        }
                    }
                    PlainLabel {
                        objectName: "archiveSourcesEmpty"
                        anchors.centerIn: parent
                        width: parent.width - 12
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        visible: page.sources.length === 0
                        color: Theme.textDim
                        text: page.starting ? qsTr("Starting the archive player…")
                                            : (page.failure !== "" ? qsTr("The archive player could not start.")
                                                                   : qsTr("No archived sources. Open a server first."))
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // Archive video tiles, in the order of their slots.
            Item {
                id: tileArea
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property int columns: page.shownCount > 1 ? 2 : 1
                readonly property int rows: page.shownCount > 2 ? 2 : 1
                Repeater {
                    id: archiveTiles
                    model: page.maxTiles
                    delegate: VideoTile {
                        objectName: "archiveTile" + index
                        readonly property var slot: page.slots[index]
                        readonly property var src: page.source(slot)
                        readonly property int rank: page.shownSlots.slice(0, index).filter(function(shown) { return shown }).length
                        visible: src !== null
                        x: (rank % tileArea.columns) * tileArea.width / tileArea.columns
                        y: Math.floor(rank / tileArea.columns) * tileArea.height / tileArea.rows
                        width: tileArea.width / tileArea.columns
                        height: tileArea.height / tileArea.rows
                        translation: ChannelType.TranslationArchive
                        active: page.active && page.playerReady && src !== null
                        deviceId: slot ? slot.id : ""
                        serverId: slot ? slot.serverId : -1
                        deviceName: src ? src.name : ""
                        selected: page.selectedTile === index
                        onSelectRequested: page.selectedTile = index
                        onRemoveRequested: page.toggleShown(slot.id, slot.serverId)
                        onEnlargeRequested: {}
                        onSnapshotTaken: page.message(text, !ok)
                    }
                }
                PlainLabel {
                    anchors.centerIn: parent
                    visible: page.shownCount === 0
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
                    SmallToolButton { objectName: "fragmentBackward"; text: "|◀◀"; tip: qsTr("Previous fragment"); implicitWidth: 32; onClicked: ViewControllerPlayback.fragmentBackward([]) }
                    SmallToolButton { objectName: "frameBackward"; countsEveryClick: true; text: "◀|"; tip: qsTr("Previous frame (Ctrl+Left)"); implicitWidth: 32; onClicked: page.frameBackward() }
                    SmallToolButton { objectName: "playButton"; text: page.playing ? "■" : "▶"; tip: page.playing ? qsTr("Stop (Space)") : qsTr("Play (Space)"); implicitWidth: 36; onClicked: page.togglePlay() }
                    SmallToolButton { objectName: "frameForward"; countsEveryClick: true; text: "|▶"; tip: qsTr("Next frame (Ctrl+Right)"); implicitWidth: 32; onClicked: page.frameForward() }
                    SmallToolButton { objectName: "fragmentForward"; text: "▶▶|"; tip: qsTr("Next fragment"); implicitWidth: 32; onClicked: ViewControllerPlayback.fragmentForward([]) }
                    ToolSeparator {}
                    SmallToolButton { objectName: "slower"; countsEveryClick: true; text: "−"; tip: qsTr("Slower"); implicitWidth: 28; onClicked: page.changeSpeed(false) }
                    PlainLabel {
                        objectName: "speedLabel"
                        Layout.preferredWidth: 44
                        horizontalAlignment: Text.AlignHCenter
                        text: Util.speedText(page.speed)
                        color: page.speed === 100 ? Theme.text : Theme.warning
                        font.bold: true
                    }
                    SmallToolButton { objectName: "faster"; countsEveryClick: true; text: "+"; tip: qsTr("Faster"); implicitWidth: 28; onClicked: page.changeSpeed(true) }
                    ToolSeparator {}
                    // Whole seconds while playing; milliseconds while stopped,
                    // so that a frame step shows.
                    PlainLabel {
                        objectName: "replayTime"
                        text: page.cursorTime ? Util.dayText(page.cursorTime) + " "
                                                + (page.playing ? Util.timeText(page.cursorTime) : Util.timeTextMs(page.cursorTime))
                                              : "--:--:--"
                        font.family: Theme.monoFont
                        color: Theme.text
                    }
                    Item { Layout.fillWidth: true }
                    PlainLabel { text: qsTr("Zoom"); color: Theme.textDim; font.pixelSize: Theme.fontSmall }
                    Repeater {
                        model: page.zoomSteps
                        delegate: SmallToolButton {
                            objectName: "zoom" + modelData
                            text: modelData + qsTr("h")
                            implicitWidth: 34
                            highlighted: Math.round(page.spanMs / 3600000) === modelData
                            tip: qsTr("Show %1 hour(s)").arg(modelData)
                            onClicked: page.zoom(modelData)
                        }
                    }
                    SmallToolButton { objectName: "earlier"; countsEveryClick: true; text: "◀"; tip: qsTr("Earlier"); onClicked: page.moveWindow(new Date(page.windowStart.getTime() - page.spanMs / 2), page.spanMs) }
                    SmallToolButton { objectName: "later"; countsEveryClick: true; text: "▶"; tip: qsTr("Later"); onClicked: page.moveWindow(new Date(page.windowStart.getTime() + page.spanMs / 2), page.spanMs) }
                }
            }

            // Ruler and one strip per source; only the strips in view exist.
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(page.stripPitch * page.sources.length + 28, 264)
                color: Theme.panel
                // Hour marks of the visible window.
                Item {
                    id: ruler
                    x: 4
                    y: 4
                    width: strips.width - 12
                    height: 16
                    readonly property int stepMinutes: page.spanMs >= 12 * 3600000 ? 120 : (page.spanMs >= 6 * 3600000 ? 60 : (page.spanMs >= 3 * 3600000 ? 30 : (page.spanMs >= 3600000 * 2 ? 15 : 5)))
                    Repeater {
                        model: Math.floor(page.spanMs / (ruler.stepMinutes * 60000)) + 1
                        delegate: PlainLabel {
                            readonly property date t: Util.rulerMark(page.windowStart, ruler.stepMinutes * 60000, index)
                            x: Theme.timelineLabelWidth + (t.getTime() - page.windowStart.getTime()) / page.spanMs * (ruler.width - Theme.timelineLabelWidth) - width / 2
                            visible: x + width / 2 <= ruler.width
                            text: Util.minuteText(t)
                            color: Theme.textDim
                            font.pixelSize: Theme.fontTiny
                        }
                    }
                    PlainLabel {
                        text: Util.dayText(page.windowStart)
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
                    spacing: page.stripPitch - 24
                    model: page.sources
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { id: stripScroll }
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
                        cursorRatio: page.cursorRatio()
                        windowStart: page.windowStart
                        windowEnd: page.windowEnd()
                        onSeekRequested: page.seek(new Date(page.windowStart.getTime() + ratio * page.spanMs))
                    }
                }
            }
        }
    }
}
