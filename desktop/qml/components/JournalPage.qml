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
    property var computers: []
    property var categories: []
    property var checkedCategories: ({})
    property bool loading: false
    property bool moreAvailable: true
    property bool filtered: false
    property string defaultFrom: ""
    readonly property int pageSize: 50
    readonly property var currentComputer: computerBox.currentIndex >= 0 && computerBox.currentIndex < computers.length
                                           ? computers[computerBox.currentIndex] : null

    signal message(string text, bool isError)

    function focusSearch() {
        searchField.forceActiveFocus()
        searchField.selectAll()
    }

    function reloadComputers() {
        var keep = currentComputer ? currentComputer.id : ""
        var list = ViewControllerDevice.devices("", DeviceTypeView.ViewComputer)
        var rows = []
        var index = -1
        for (var i = 0; i < list.length; ++i) {
            rows.push({ id: String(list[i].id), serverId: list[i].serverId, text: Util.oneLine(list[i].name + " (" + list[i].id + ")") })
            if (rows[i].id === keep)
                index = i
        }
        computers = rows
        computerBox.currentIndex = index >= 0 ? index : (rows.length > 0 ? 0 : -1)
        reloadCategories()
    }

    function reloadCategories() {
        categories = currentComputer ? ViewControllerJournal.caterogies(currentComputer.serverId) : []
    }

    function resetDates() {
        var now = new Date()
        var from = new Date(now.getTime())
        from.setMonth(from.getMonth() - 1)
        defaultFrom = Util.isoLocal(from).substring(0, 16).replace("T", " ")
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
        eventModel.clear()
        moreAvailable = true
        var c = currentComputer
        if (!c)
            return
        if (!ViewControllerConnection.isServerActive(c.serverId)) {
            page.message(qsTr("The journal cannot be read: the computer's server is not open."), true)
            return
        }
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
        if (filtered) {
            ViewControllerJournal.pullFilters(c.serverId, c.id, from ? Util.isoLocal(from) : "",
                                              to ? Util.isoLocal(to) : "", searchField.text, filters)
        } else {
            // The plain query also makes this computer the one whose new events are shown.
            ViewControllerJournal.pull(c.serverId, c.id)
        }
    }

    function nextPage() {
        if (loading || !moreAvailable || eventModel.count === 0)
            return
        loading = true
        ViewControllerJournal.pullDown()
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
        function onPulledAppend() {
            var history = ViewControllerJournal.historyEvents()
            for (var i = 0; i < history.length; ++i)
                eventModel.append({ time: Util.oneLine(history[i].time), type: Util.oneLine(history[i].type), text: Util.oneLine(history[i].text),
                                    deviceId: Util.oneLine(history[i].deviceId), fresh: false })
            if (page.loading) {
                page.loading = false
                if (history.length < page.pageSize)
                    page.moreAvailable = false
            }
            var fresh = ViewControllerJournal.newEvents()
            if (page.filtered)
                return
            for (var j = fresh.length - 1; j >= 0; --j)
                eventModel.insert(0, { time: Util.oneLine(fresh[j].time), type: Util.oneLine(fresh[j].type), text: Util.oneLine(fresh[j].text),
                                       deviceId: Util.oneLine(fresh[j].deviceId), fresh: true })
        }
    }

    Connections {
        target: ViewControllerDevice
        function onUpdated(id) { page.reloadComputers() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            PlainComboBox {
                id: computerBox
                objectName: "journalComputer"
                Layout.preferredWidth: 220
                model: page.computers
                textRole: "text"
                displayText: currentIndex >= 0 ? currentText : qsTr("No computer")
                onActivated: { page.reloadCategories(); page.search() }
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
            spacing: 4
            visible: page.categories.length > 0
            PlainLabel { text: qsTr("Categories:"); color: Theme.textDim; height: 26; verticalAlignment: Text.AlignVCenter }
            Repeater {
                model: page.categories
                delegate: PlainCheckBox {
                    objectName: "journalCategory_" + modelData.id
                    text: Util.oneLine(modelData.name)
                    font.pixelSize: Theme.fontSmall
                    checked: page.checkedCategories[modelData.id] === true
                    onToggled: {
                        var copy = Object.assign({}, page.checkedCategories)
                        copy[modelData.id] = checked
                        page.checkedCategories = copy
                    }
                }
            }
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
                    color: model.fresh ? "#203a2f" : (index % 2 ? Theme.panel : Theme.panelAlt)
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 6
                        spacing: 8
                        PlainLabel { text: model.time; color: Theme.textDim; font.family: "DejaVu Sans Mono"; font.pixelSize: Theme.fontSmall; Layout.preferredWidth: 120 }
                        PlainLabel { text: model.type; color: Theme.accent; font.pixelSize: Theme.fontSmall; Layout.preferredWidth: 110; elide: Text.ElideRight }
                        PlainLabel { text: model.deviceId; color: Theme.textDim; font.pixelSize: Theme.fontSmall; Layout.preferredWidth: 90; elide: Text.ElideRight }
                        PlainLabel { text: model.text; color: Theme.text; font.pixelSize: Theme.fontSmall; Layout.fillWidth: true; elide: Text.ElideRight }
                    }
                }
                footer: Item {
                    width: ListView.view.width
                    height: 28
                    PlainLabel {
                        anchors.centerIn: parent
                        color: Theme.textDim
                        font.pixelSize: Theme.fontSmall
                        text: page.loading ? qsTr("Loading…")
                              : (eventModel.count === 0 ? (page.currentComputer ? qsTr("No events.") : qsTr("No computer: open a server first."))
                                                        : (page.moreAvailable ? "" : qsTr("%1 events, no more.").arg(eventModel.count)))
                    }
                }
            }
        }
    }
}
