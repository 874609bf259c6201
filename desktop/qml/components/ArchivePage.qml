import QtQuick 2.15
import QtQuick.Layouts 1.15
import "Util.js" as Util

// Archive: sources by computer, a calendar of days with recordings, one
// timeline strip per source, replay controls and the archive video tiles.
// The player runs while the page is shown: leaving the page switches it off,
// which drops the servers' replay pools and the archive data. The page
// holds the player's life and wires its parts together.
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
    // Whether the sources of this start are listed: the timeline is asked
    // for only then, once the view has said which strips it shows.
    property bool listed: false
    // How long a start may take before the page says it got no answer.
    property int startTimeout: 60000
    // A tile is enlarged over the others (Esc brings them back).
    readonly property bool tileEnlarged: tiles.enlarging

    // What the tests and the window benchmark read of the page's parts.
    readonly property alias sources: sourcePanel.sources
    readonly property alias windowStart: archiveWindow.start
    readonly property alias spanMs: archiveWindow.span
    readonly property alias stripsInView: timeline.stripsInView

    signal message(string text, bool isError)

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
        if (archiveWindow.cursor && settings)
            settings.playerPos = Util.isoLocal(archiveWindow.cursor)
        startLimit.stop()
        starting = false
        playerReady = false
        ViewControllerPlayback.playerOff()
        listed = false
        sourcePanel.sources = []
        timeline.stripsInView = []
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
            archiveWindow.cursor = stored
        archiveWindow.followCursor()
        replayBar.play()
    }

    function listSources() {
        listed = true
        tiles.keepSlots()
        // The view says what it shows before the timeline is asked for.
        timeline.updateView(true)
        timeline.requestFragments()
    }

    // The calendar marks the days of the sources in view and of the tiles.
    function requestDays() {
        if (!playerReady)
            return
        // The days are asked by record id, of every server that has it.
        var ids = timeline.stripsInView.map(function(key) { return key.substring(key.indexOf("/") + 1) })
        for (var i = 0; i < tiles.maxTiles; ++i) {
            var slot = tiles.slots[i]
            if (slot && ids.indexOf(slot.id) < 0)
                ids.push(slot.id)
        }
        sourcePanel.requestDays(ids)
    }

    function seek(time) {
        archiveWindow.cursor = time
        var iso = Util.isoLocal(time)
        if (settings)
            settings.playerPos = iso
        ViewControllerPlayback.clearBuffer()
        ViewControllerPlayback.play(iso)
        replayBar.play()
    }

    // The window's commands and shortcuts.
    function showAllTiles() {
        tiles.enlargedIndex = -1
    }
    function togglePlay() {
        replayBar.togglePlay()
    }
    function frameForward() {
        replayBar.frameForward()
    }
    function frameBackward() {
        replayBar.frameBackward()
    }
    function snapshot() {
        tiles.snapshot()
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
            Qt.callLater(sourcePanel.reload)
            if (fresh)
                page.begin()
            else
                tiles.reopenFailedTiles()
        }
        function onUpdated() { Qt.callLater(sourcePanel.reload) }
        function onReplayTime(time, isFragmentTarget) {
            var t = Util.parseIso(String(time))
            if (!t)
                return
            archiveWindow.cursor = t
            if (isFragmentTarget || archiveWindow.follow)
                archiveWindow.followCursor()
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

    TimeWindow {
        id: archiveWindow
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ArchiveSourcePanel {
            id: sourcePanel
            Layout.fillHeight: true
            Layout.preferredWidth: 250
            playerReady: page.playerReady
            starting: page.starting
            failure: page.failure
            slots: tiles.slots
            onListed: page.listSources()
            onSourceToggled: tiles.toggleShown(id, serverId)
            onRetryRequested: page.startPlayer()
            onDaySelected: archiveWindow.showDay(day)
            onMonthShown: page.requestDays()
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ArchiveTiles {
                id: tiles
                Layout.fillWidth: true
                Layout.fillHeight: true
                sources: sourcePanel.sources
                active: page.active && page.playerReady
                onMessage: page.message(text, isError)
            }

            ReplayBar {
                id: replayBar
                Layout.fillWidth: true
                timeWindow: archiveWindow
                active: page.active
            }

            ArchiveTimeline {
                id: timeline
                Layout.fillWidth: true
                timeWindow: archiveWindow
                sources: sourcePanel.sources
                ready: page.playerReady && page.listed
                // After the timeline's request: the strips come first, and
                // the days are asked once for all the strips then in view.
                onStripsShown: Qt.callLater(page.requestDays)
                onSeekRequested: page.seek(time)
            }
        }
    }
}
