import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import "Util.js" as Util

// A month of days; days that hold recordings are marked.
ColumnLayout {
    id: calendar
    spacing: 2

    property date month: Util.startOfDay(new Date())
    property date selectedDay: Util.startOfDay(new Date())
    // Bumped when the days with recordings were fetched again.
    property int revision: 0
    // Tells whether a day (its midnight as ISO text) holds recordings.
    property var hasRecords: function(iso) { return false }

    signal daySelected(date day)
    signal monthShown(date first, date last)

    function firstOfMonth() {
        return new Date(month.getFullYear(), month.getMonth(), 1)
    }
    function showMonth(delta) {
        month = new Date(month.getFullYear(), month.getMonth() + delta, 1)
        var first = firstOfMonth()
        monthShown(first, new Date(first.getFullYear(), first.getMonth() + 1, 1))
    }

    RowLayout {
        Layout.fillWidth: true
        PlainToolButton { text: "◀"; onClicked: calendar.showMonth(-1); implicitWidth: 28 }
        PlainLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: calendar.month.toLocaleDateString(Qt.locale(), "MMMM yyyy")
            color: Theme.text
            font.bold: true
        }
        PlainToolButton { text: "▶"; onClicked: calendar.showMonth(1); implicitWidth: 28 }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 7
        rowSpacing: 1
        columnSpacing: 1
        Repeater {
            model: 7
            delegate: PlainLabel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                // Monday first.
                text: Qt.locale().dayName((index + 1) % 7, Locale.NarrowFormat)
                color: Theme.textDim
                font.pixelSize: Theme.fontSmall
            }
        }
        Repeater {
            model: 42
            delegate: Rectangle {
                id: cell
                readonly property date first: calendar.firstOfMonth()
                readonly property int offset: (first.getDay() + 6) % 7
                readonly property date day: new Date(first.getFullYear(), first.getMonth(), 1 + index - offset)
                readonly property bool inMonth: day.getMonth() === first.getMonth()
                readonly property bool recorded: calendar.revision >= 0 && inMonth && calendar.hasRecords(Util.isoLocal(day))
                readonly property bool chosen: Util.dayText(day) === Util.dayText(calendar.selectedDay)
                objectName: "day_" + Util.dayText(day)
                Layout.fillWidth: true
                implicitHeight: 22
                radius: 2
                color: chosen ? Theme.selection : (recorded ? Theme.recordedDay : "transparent")
                border.width: Util.dayText(day) === Util.dayText(new Date()) ? 1 : 0
                border.color: Theme.accent
                PlainLabel {
                    anchors.centerIn: parent
                    text: cell.day.getDate()
                    font.pixelSize: Theme.fontSmall
                    font.bold: cell.recorded
                    color: !cell.inMonth ? Theme.otherMonth : (cell.recorded ? Theme.accent : Theme.text)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        calendar.selectedDay = cell.day
                        calendar.daySelected(cell.day)
                    }
                }
            }
        }
    }
}
