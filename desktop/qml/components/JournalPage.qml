import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import "Util.js" as Util

// Event journal of one computer: last month by default, a date range, text
// search and category filters; further pages load as the list is scrolled and
// new events of the computer appear at the top as they come. The page wires
// its parts (the computer box, the filter bar and the event list) to the
// journal view.
Rectangle {
    id: page
    color: Theme.window

    property bool active: false

    // What the tests read of the page's parts.
    readonly property alias computers: computerBox.computers
    readonly property alias chosen: computerBox.chosen
    readonly property alias loading: events.loading
    readonly property alias moreAvailable: events.moreAvailable
    readonly property alias failure: events.failure

    // The history is read as soon as it is due and can be: the page is
    // shown, its computer listed and that computer's server open.
    readonly property bool readingDue: events.historyDue && active && computerBox.current !== null && computerBox.serverOpen

    // The chosen computer's server is not open, for whatever reason.
    readonly property bool serverAway: computerBox.server !== null && !computerBox.serverOpen

    signal message(string text, bool isError)

    function focusSearch() {
        filterBar.focusSearch()
    }

    function choose(index) {
        computerBox.choose(index)
    }

    function reloadCategories() {
        var c = computerBox.current
        filterBar.categories = c ? Util.categoriesByNumber(ViewControllerJournal.caterogies(c.serverId)) : []
    }

    // Device names by "server/id", looked up once per device.
    property var subjectNames: ({})
    function subjectName(serverId, deviceId) {
        var key = Util.deviceKey(serverId, deviceId)
        if (subjectNames[key] === undefined) {
            var device = ViewControllerDevice.device(deviceId, serverId)
            subjectNames[key] = device && device.name ? String(device.name) : ""
        }
        return subjectNames[key]
    }

    // A new query from the first page.
    function search() {
        var c = computerBox.current
        if (!c) {
            events.clear()
            return
        }
        computerBox.chosen = c
        var q = filterBar.query()
        if (q.error !== undefined) {
            events.clear()
            page.message(q.error, true)
            return
        }
        events.filtered = q.filtered
        events.historyAsked()
        // Searching again starts again from the newest events.
        ViewControllerJournal.restartHistory(c.serverId)
        if (q.filtered) {
            ViewControllerJournal.pullFilters(c.serverId, c.id, q.from ? Util.isoLocal(q.from) : "",
                                              q.to ? Util.isoLocal(q.to) : "", q.contains, q.filters)
        } else {
            // The plain query also makes this computer the one whose new events are shown.
            ViewControllerJournal.pull(c.serverId, c.id)
        }
    }

    function serverText(title, state, reason) {
        var text = state === "error" ? qsTr("The server %1 is not open: %2.").arg(title).arg(reason !== "" ? reason : qsTr("it failed"))
                 : state === "connecting" ? (reason !== "" ? qsTr("The server %1 is not open (trying again): %2.").arg(title).arg(reason)
                                                           : qsTr("The server %1 is opening.").arg(title))
                 : qsTr("The server %1 is closed.").arg(title)
        return text + " " + qsTr("Its journal is read again when it is back.")
    }

    function readIfDue() {
        if (readingDue)
            search()
    }

    function nextPage() {
        if (!events.canAskNextPage())
            return
        events.nextPageAsked()
        ViewControllerJournal.pullDown()
    }

    // The page that failed once more; from the first page when that query
    // never went out or is gone (its server was closed meanwhile). A failed
    // page is also tried again when its server's state changes.
    function retry() {
        if (events.loading)
            return
        events.failure = ""
        events.loading = true
        if (!ViewControllerJournal.pullAgain()) {
            events.loading = false
            search()
        }
    }

    onActiveChanged: {
        if (active && computerBox.computers.length === 0)
            computerBox.reload()
    }
    onReadingDueChanged: if (readingDue) Qt.callLater(readIfDue)

    JournalEvents {
        id: events
        computer: computerBox.current
        subjectName: page.subjectName
    }

    Connections {
        target: ViewControllerJournal
        // Any answer, a polling one too: it sorts events in, but says
        // nothing about the page asked for.
        function onPulledAppend() {
            events.appendHistory(ViewControllerJournal.historyEvents())
            events.insertFresh(ViewControllerJournal.newEvents())
        }
        function onHistoryAnswered(ok, count, errorString) {
            events.pageAnswered(ok, count, errorString)
        }
        function onUpdated(id) {
            if (events.failure !== "" && computerBox.current && computerBox.current.serverId === id)
                page.retry()
        }
    }

    Connections {
        target: ViewControllerConnection
        // Whatever it recorded while it was away, shown or not.
        function onServerOpenned(id) {
            events.serverOpened(id)
        }
    }

    Connections {
        target: ViewControllerDevice
        function onUpdated(id) {
            page.subjectNames = ({})
            computerBox.reload()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        spacing: Theme.spacing

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            JournalComputers {
                id: computerBox
                Layout.preferredWidth: 340
                Layout.alignment: Qt.AlignTop
                onChosenByOperator: {
                    page.reloadCategories()
                    page.search()
                }
                onReloaded: {
                    page.reloadCategories()
                    if (chosenMissing)
                        events.computerGone()
                }
            }
            JournalFilterBar {
                id: filterBar
                Layout.fillWidth: true
                onSearchRequested: page.search()
            }
        }

        // The server of the computer is not open, for whatever reason: its
        // events listed are those of before, and nothing new comes until it
        // is back, when its journal is read again.
        Rectangle {
            objectName: "journalServerBar"
            Layout.fillWidth: true
            visible: page.serverAway
            implicitHeight: visible ? serverLabel.implicitHeight + 8 : 0
            color: computerBox.serverState === "error" ? Theme.errorBack : Theme.warningBack
            border.color: computerBox.serverState === "error" ? Theme.error : Theme.warning
            PlainLabel {
                id: serverLabel
                objectName: "journalServerState"
                anchors.fill: parent
                anchors.margins: 4
                anchors.leftMargin: 8
                // The server's reason in full: it is what the operator acts on.
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                color: Theme.text
                text: !page.serverAway ? "" : page.serverText(Util.oneLine(computerBox.server.title), computerBox.serverState,
                                                             computerBox.serverReason)
            }
        }

        // A failed page is no empty page: the operator must not take it for a
        // quiet period. Above the list, so that it shows wherever the list
        // stands.
        FailureBar {
            objectName: "journalFailureBar"
            Layout.fillWidth: true
            textName: "journalFailure"
            retryName: "journalRetry"
            text: events.failure !== "" ? qsTr("The journal could not be read: %1").arg(Util.oneLine(events.failure)) : ""
            busy: events.loading
            onRetryRequested: page.retry()
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.panel

            ListView {
                id: eventList
                objectName: "journalList"
                anchors.fill: parent
                clip: true
                model: events.model
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                onAtYEndChanged: if (atYEnd) page.nextPage()
                delegate: Rectangle {
                    width: ListView.view.width - 12
                    height: 22
                    color: model.fresh ? Theme.freshRow : (index % 2 ? Theme.panel : Theme.panelAlt)
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 6
                        spacing: 8
                        PlainLabel { text: model.time; color: Theme.textDim; font.family: Theme.monoFont; font.pixelSize: Theme.fontSmall; Layout.preferredWidth: 120 }
                        PlainLabel { text: model.type; color: Theme.accent; font.pixelSize: Theme.fontSmall; Layout.preferredWidth: 110; elide: Text.ElideRight }
                        PlainLabel { text: model.subject; color: Theme.textDim; font.pixelSize: Theme.fontSmall; Layout.preferredWidth: 140; elide: Text.ElideRight }
                        PlainLabel { text: model.text; color: Theme.text; font.pixelSize: Theme.fontSmall; Layout.fillWidth: true; elide: Text.ElideRight }
                    }
                }
                footer: Item {
                    width: ListView.view.width
                    height: 28
                    PlainLabel {
                        objectName: "journalState"
                        anchors.centerIn: parent
                        visible: events.failure === ""
                        color: Theme.textDim
                        font.pixelSize: Theme.fontSmall
                        text: computerBox.chosenMissing ? qsTr("This computer is not listed now: its server is not open or no longer has it. Its journal is read again when it is back.")
                              : events.loading ? qsTr("Loading…")
                              : (events.model.count === 0 ? (computerBox.current ? qsTr("No events.") : qsTr("No computer: open a server first."))
                                                          : (events.moreAvailable ? "" : qsTr("%1 events, no more.").arg(events.model.count)))
                    }
                }
            }
        }
    }
}
