import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import DeviceTypeView 1.0
import "Util.js" as Util

// The archive's left panel: the calendar with the days that hold recordings,
// why the player did not start, and the archived sources under their
// computer's name, each ticked while a tile shows it.
Rectangle {
    id: panel
    color: Theme.panel

    // The archived sources, by computer and name: Util.deviceEntry()s with
    // their section. Replaced only when they change, so the lists keep
    // their place.
    property var sources: []
    // The player is on: its sources may be read.
    property bool playerReady: false
    property bool starting: false
    // Why the player did not start; empty while nothing failed.
    property string failure: ""
    // The tiles' slots, null or {id, serverId}: their sources are ticked.
    property var slots: []

    // The sources read after reload() are listed.
    signal listed()
    signal sourceToggled(string id, int serverId)
    signal retryRequested()
    signal daySelected(date day)
    signal monthShown()

    // A large server lists thousands of sources: they are read and sorted in
    // one pass of the event loop, and shown in the next, so that the window
    // keeps answering.
    function reload() {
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
            var row = Util.deviceEntry(s)
            row.section = section
            row.order = section + "\u0001" + row.name.toLowerCase()
            rows.push(row)
        }
        rows.sort(function(a, b) { return Util.compare(a.order, b.order) })
        Qt.callLater(show, rows)
    }

    function show(rows) {
        if (!playerReady)
            return
        if (!sameSources(rows, sources))
            sources = rows
        listed()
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

    // Asks which days of the month shown hold recordings of these records.
    function requestDays(recordIds) {
        var first = calendar.firstOfMonth()
        var last = new Date(first.getFullYear(), first.getMonth() + 1, 1)
        ViewControllerPlayback.getRecordsOnDays(recordIds, Util.isoLocal(first), Util.isoLocal(last))
    }

    Connections {
        target: ViewControllerPlayback
        function onRecordsOnDaysPulled() { calendar.revision++ }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 6
        ArchiveCalendar {
            id: calendar
            objectName: "archiveCalendar"
            Layout.fillWidth: true
            hasRecords: function(iso) { return ViewControllerPlayback.containsRecords(iso) }
            onMonthShown: panel.monthShown()
            onDaySelected: panel.daySelected(day)
        }
        FailureBar {
            objectName: "archiveFailureBox"
            Layout.fillWidth: true
            stacked: true
            font.pixelSize: Theme.fontSmall
            textName: "archiveFailure"
            retryName: "archiveRetry"
            text: panel.failure
            busy: panel.starting
            onRetryRequested: panel.retryRequested()
        }
        PlainLabel { text: qsTr("Sources"); color: Theme.textDim; font.bold: true; font.pixelSize: Theme.fontSmall }
        ListView {
            id: sourceList
            objectName: "archiveSources"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: panel.sources
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: Column {
                width: ListView.view.width - 12
                readonly property bool firstOfSection: index === 0 || panel.sources[index - 1].section !== modelData.section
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
                    checked: Util.indexOfDevice(panel.slots, modelData.id, modelData.serverId) >= 0
                    onClicked: panel.sourceToggled(modelData.id, modelData.serverId)
                }
            }
            PlainLabel {
                objectName: "archiveSourcesEmpty"
                anchors.centerIn: parent
                width: parent.width - 12
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                visible: panel.sources.length === 0
                color: Theme.textDim
                text: panel.starting ? qsTr("Starting the archive player…")
                                     : (panel.failure !== "" ? qsTr("The archive player could not start.")
                                                             : qsTr("No archived sources. Open a server first."))
            }
        }
    }
}
