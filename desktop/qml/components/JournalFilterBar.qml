import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import "Util.js" as Util

// What the operator asks the journal for: a period (the last month by
// default), a search text and event categories. A search is asked for by
// Enter in a field or the Search button; "Last month" clears the filters
// first.
ColumnLayout {
    id: bar
    spacing: Theme.spacing

    // The categories of the computer's server: [{id, name}].
    property var categories: []
    property var checkedCategories: ({})
    property string defaultFrom: ""

    signal searchRequested()

    function focusSearch() {
        searchField.forceActiveFocus()
        searchField.selectAll()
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

    // The query the fields give: {from, to (dates or null), contains,
    // filters, filtered}, or {error} for a date that is not one.
    function query() {
        var from = Util.parseIso(fromField.text.replace(" ", "T"))
        var to = Util.parseIso(toField.text.replace(" ", "T"))
        if (fromField.text !== "" && !from)
            return { error: qsTr("The start date \"%1\" is not a date (yyyy-MM-dd hh:mm).").arg(fromField.text) }
        if (toField.text !== "" && !to)
            return { error: qsTr("The end date \"%1\" is not a date (yyyy-MM-dd hh:mm).").arg(toField.text) }
        var filters = selectedCategories()
        return { from: from, to: to, contains: searchField.text, filters: filters,
                 filtered: filters.length > 0 || searchField.text !== "" || to !== null || fromField.text !== defaultFrom }
    }

    Component.onCompleted: resetDates()

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        PlainLabel { text: qsTr("From"); color: Theme.textDim }
        TextField {
            id: fromField
            objectName: "journalFrom"
            Layout.preferredWidth: 130
            placeholderText: "yyyy-MM-dd hh:mm"
            selectByMouse: true
            onAccepted: bar.searchRequested()
        }
        PlainLabel { text: qsTr("To"); color: Theme.textDim }
        TextField {
            id: toField
            objectName: "journalTo"
            Layout.preferredWidth: 130
            placeholderText: qsTr("now")
            selectByMouse: true
            onAccepted: bar.searchRequested()
        }
        TextField {
            id: searchField
            objectName: "journalSearch"
            Layout.fillWidth: true
            placeholderText: qsTr("Search text (Ctrl+F)")
            selectByMouse: true
            onAccepted: bar.searchRequested()
        }
        PlainButton {
            objectName: "journalSearchButton"
            text: qsTr("Search")
            highlighted: true
            onClicked: bar.searchRequested()
        }
        PlainButton {
            objectName: "journalResetButton"
            text: qsTr("Last month")
            onClicked: {
                bar.resetDates()
                searchField.text = ""
                bar.checkedCategories = ({})
                bar.searchRequested()
            }
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: Theme.spacing
        visible: bar.categories.length > 0
        PlainLabel { text: qsTr("Categories:"); color: Theme.textDim; height: 26; verticalAlignment: Text.AlignVCenter }
        Repeater {
            model: bar.categories
            delegate: PlainCheckBox {
                objectName: "journalCategory_" + modelData.id
                text: Util.oneLine(modelData.name)
                font.pixelSize: Theme.fontSmall
                checked: bar.checkedCategories[modelData.id] === true
                onToggled: bar.checkedCategories[modelData.id] = checked
            }
        }
    }
}
