import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import DeviceTypeView 1.0
import "Util.js" as Util

// Event journal of one computer: last month by default, a date range, text
// search and category filters; further pages load as the list is scrolled and
// new events of the computer appear at the top as they come.
Rectangle {
    id: page
    color: Theme.window

    property bool active: false
    // The computers of every open server, by server and then by name:
    // {id, serverId, sortName, text}; the text names the server once computers
    // of more than one server are listed.
    property var computers: []
    // The computer whose journal is shown, one of one server ({id, serverId,
    // text} as listed then): the one the operator chose, or the first listed
    // when the page was first read. It stays chosen while it is not listed
    // (its server closed or dropped it): the page says so, shows none of its
    // events, and reads them again when it is back.
    property var chosen: null
    property var categories: []
    property var checkedCategories: ({})
    // Waiting for the answer to a page request; only that answer ends it.
    property bool loading: false
    property bool moreAvailable: true
    // Why the last page request failed; empty while none failed.
    property string failure: ""
    property bool filtered: false
    property string defaultFrom: ""
    readonly property int pageSize: 50
    readonly property var currentComputer: computerBox.currentIndex >= 0 && computerBox.currentIndex < computers.length
                                           ? computers[computerBox.currentIndex] : null
    readonly property bool chosenMissing: chosen !== null && currentComputer === null
    // The keys of the events listed: an event that comes both in a history
    // page and among the new events is listed once.
    property var listedKeys: ({})

    signal message(string text, bool isError)

    function focusSearch() {
        searchField.forceActiveFocus()
        searchField.selectAll()
    }

    function isComputer(entry, computer) {
        return !!computer && Util.isDevice(entry, computer.id, computer.serverId)
    }

    function indexOfChosen() {
        for (var i = 0; i < computers.length; ++i) {
            if (isComputer(computers[i], chosen))
                return i
        }
        return -1
    }

    function reloadComputers() {
        var titles = Util.serverTitles(ViewControllerConnection.servers())
        var list = ViewControllerDevice.devices("", DeviceTypeView.ViewComputer)
        var several = Util.serverCount(list) > 1
        var rows = []
        for (var i = 0; i < list.length; ++i) {
            var text = Util.oneLine(Util.computerLabel(list[i].name, list[i].id))
            rows.push({ id: String(list[i].id), serverId: list[i].serverId, sortName: Util.oneLine(list[i].name).toLowerCase(),
                        text: several ? (titles[list[i].serverId] || "") + " · " + text : text })
        }
        rows.sort(function (a, b) {
            return Util.compare(a.serverId, b.serverId) || Util.compare(a.sortName, b.sortName) || Util.compare(a.id, b.id)
        })
        var wasMissing = chosenMissing
        computers = rows
        var index = chosen === null ? (rows.length > 0 ? 0 : -1) : indexOfChosen()
        computerBox.currentIndex = index
        if (chosen !== null && index >= 0)
            chosen = rows[index]
        reloadCategories()
        if (chosenMissing)
            clearEvents()
        else if (wasMissing && active)
            search()
    }

    function choose(index) {
        computerBox.currentIndex = index
        chosen = currentComputer
        reloadCategories()
        search()
    }

    function reloadCategories() {
        categories = currentComputer ? Util.categoriesByNumber(ViewControllerJournal.caterogies(currentComputer.serverId)) : []
    }

    // Device names by "server/id", looked up once per device.
    property var subjectNames: ({})
    // The subject of an event by the name its own server's device list gives
    // it; its id where the client knows no such device.
    function subjectText(serverId, deviceId) {
        var id = String(deviceId)
        if (serverId === undefined || serverId === null || serverId < 0)
            return Util.oneLine(id)
        var key = Util.deviceKey(serverId, id)
        if (subjectNames[key] === undefined) {
            var device = ViewControllerDevice.device(id, serverId)
            subjectNames[key] = device && device.name ? String(device.name) : ""
        }
        return Util.oneLine(subjectNames[key] !== "" ? subjectNames[key] : id)
    }

    function eventRow(event, fresh) {
        return { time: Util.oneLine(event.time), type: Util.oneLine(event.type), text: Util.oneLine(event.text),
                 deviceId: Util.oneLine(event.deviceId), subject: subjectText(event.serverId, event.deviceId),
                 fresh: fresh }
    }

    // Whether the event is not listed yet; from then on it counts as listed.
    function takeNew(event) {
        var key = event.key
        if (typeof key !== "string" || key === "")
            return true
        if (listedKeys[key] === true)
            return false
        listedKeys[key] = true
        return true
    }

    function appendHistory(events) {
        for (var i = 0; i < events.length; ++i) {
            if (takeNew(events[i]))
                eventModel.append(eventRow(events[i], false))
        }
    }

    // New events of the computer shown go on top, newest first, whatever
    // order they were sorted in; those of any other computer never.
    function insertFresh(events) {
        var rows = []
        for (var i = 0; i < events.length; ++i) {
            if (!isComputer({ id: events[i].computerId, serverId: events[i].serverId }, currentComputer))
                continue
            var at = Util.parseIso(events[i].isoDate)
            rows.push({ event: events[i], time: at ? at.getTime() : -Infinity, index: i })
        }
        rows.sort(function (a, b) { return a.time !== b.time ? (b.time > a.time ? 1 : -1) : a.index - b.index })
        var top = 0
        for (var j = 0; j < rows.length; ++j) {
            if (takeNew(rows[j].event))
                eventModel.insert(top++, eventRow(rows[j].event, true))
        }
    }

    function clearEvents() {
        eventModel.clear()
        listedKeys = ({})
        moreAvailable = true
        failure = ""
        loading = false
    }

    function resetDates() {
        var now = new Date()
        var from = new Date(now.getTime())
        from.setMonth(from.getMonth() - 1)
        defaultFrom = Util.dayText(from) + " " + Util.minuteText(from)
        fromField.text = defaultFrom
        toField.text = ""
    }

    function selectedCategories() {
        var list = []
        for (var id in checkedCategories) {
            if (checkedCategories[id])
                list.push(id)
        }
        return list
    }

    // A new query from the first page.
    function search() {
        clearEvents()
        var c = currentComputer
        if (!c)
            return
        chosen = c
        var from = Util.parseIso(fromField.text.replace(" ", "T"))
        var to = Util.parseIso(toField.text.replace(" ", "T"))
        if (fromField.text !== "" && !from) {
            page.message(qsTr("The start date \"%1\" is not a date (yyyy-MM-dd hh:mm).").arg(fromField.text), true)
            return
        }
        if (toField.text !== "" && !to) {
            page.message(qsTr("The end date \"%1\" is not a date (yyyy-MM-dd hh:mm).").arg(toField.text), true)
            return
        }
        var filters = selectedCategories()
        filtered = filters.length > 0 || searchField.text !== "" || to !== null || fromField.text !== defaultFrom
        loading = true
        // Searching again starts again from the newest events.
        ViewControllerJournal.restartHistory(c.serverId)
        if (filtered) {
            ViewControllerJournal.pullFilters(c.serverId, c.id, from ? Util.isoLocal(from) : "",
                                              to ? Util.isoLocal(to) : "", searchField.text, filters)
        } else {
            // The plain query also makes this computer the one whose new events are shown.
            ViewControllerJournal.pull(c.serverId, c.id)
        }
    }

    function nextPage() {
        if (loading || failure !== "" || !moreAvailable || eventModel.count === 0)
            return
        loading = true
        ViewControllerJournal.pullDown()
    }

    // The page that failed once more; from the first page when that query
    // never went out or is gone (its server was closed meanwhile). A failed
    // page is also tried again when its server's state changes.
    function retry() {
        if (loading)
            return
        failure = ""
        loading = true
        if (!ViewControllerJournal.pullAgain()) {
            loading = false
            search()
        }
    }

    onActiveChanged: {
        if (active && computers.length === 0)
            reloadComputers()
        if (active && eventModel.count === 0 && currentComputer)
            search()
    }

    Component.onCompleted: resetDates()

    ListModel { id: eventModel }

    Connections {
        target: ViewControllerJournal
        // Any answer, a polling one too: it sorts events in, but says
        // nothing about the page asked for.
        function onPulledAppend() {
            page.appendHistory(ViewControllerJournal.historyEvents())
            var fresh = ViewControllerJournal.newEvents()
            if (!page.filtered)
                page.insertFresh(fresh)
        }
        function onHistoryAnswered(ok, count, errorString) {
            if (!page.loading)
                return
            page.loading = false
            if (!ok) {
                page.failure = errorString !== "" ? errorString : qsTr("The server gave no reason.")
                return
            }
            if (count < page.pageSize)
                page.moreAvailable = false
        }
        function onUpdated(id) {
            if (page.failure !== "" && page.currentComputer && page.currentComputer.serverId === id)
                page.retry()
        }
    }

    Connections {
        target: ViewControllerDevice
        function onUpdated(id) {
            page.subjectNames = ({})
            page.reloadComputers()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        spacing: Theme.spacing

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            PlainComboBox {
                id: computerBox
                objectName: "journalComputer"
                // Room for the server's title as well.
                Layout.preferredWidth: 340
                model: page.computers
                textRole: "text"
                displayText: currentIndex >= 0 ? currentText
                                               : (page.chosen ? qsTr("Not available: %1").arg(page.chosen.text) : qsTr("No computer"))
                onActivated: page.choose(index)
            }
            PlainLabel { text: qsTr("From"); color: Theme.textDim }
            TextField {
                id: fromField
                objectName: "journalFrom"
                Layout.preferredWidth: 130
                placeholderText: "yyyy-MM-dd hh:mm"
                selectByMouse: true
                onAccepted: page.search()
            }
            PlainLabel { text: qsTr("To"); color: Theme.textDim }
            TextField {
                id: toField
                objectName: "journalTo"
                Layout.preferredWidth: 130
                placeholderText: qsTr("now")
                selectByMouse: true
                onAccepted: page.search()
            }
            TextField {
                id: searchField
                objectName: "journalSearch"
                Layout.fillWidth: true
                placeholderText: qsTr("Search text (Ctrl+F)")
                selectByMouse: true
                onAccepted: page.search()
            }
            PlainButton {
                objectName: "journalSearchButton"
                text: qsTr("Search")
                highlighted: true
                onClicked: page.search()
            }
            PlainButton {
                objectName: "journalResetButton"
                text: qsTr("Last month")
                onClicked: {
                    page.resetDates()
                    searchField.text = ""
                    page.checkedCategories = ({})
                    page.search()
                }
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: Theme.spacing
            visible: page.categories.length > 0
            PlainLabel { text: qsTr("Categories:"); color: Theme.textDim; height: 26; verticalAlignment: Text.AlignVCenter }
            Repeater {
                model: page.categories
                delegate: PlainCheckBox {
                    objectName: "journalCategory_" + modelData.id
                    text: Util.oneLine(modelData.name)
                    font.pixelSize: Theme.fontSmall
                    checked: page.checkedCategories[modelData.id] === true
                    onToggled: page.checkedCategories[modelData.id] = checked
                }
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
            text: page.failure !== "" ? qsTr("The journal could not be read: %1").arg(Util.oneLine(page.failure)) : ""
            busy: page.loading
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
                model: eventModel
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
                        visible: page.failure === ""
                        color: Theme.textDim
                        font.pixelSize: Theme.fontSmall
                        text: page.chosenMissing ? qsTr("This computer is not listed now: its server is not open or no longer has it. Its journal is read again when it is back.")
                              : page.loading ? qsTr("Loading…")
                              : (eventModel.count === 0 ? (page.currentComputer ? qsTr("No events.") : qsTr("No computer: open a server first."))
                                                        : (page.moreAvailable ? "" : qsTr("%1 events, no more.").arg(eventModel.count)))
                    }
                }
            }
        }
    }
}
