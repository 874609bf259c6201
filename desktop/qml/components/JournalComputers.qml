import QtQuick 2.15
import DeviceTypeView 1.0
import "Util.js" as Util

// The computer whose journal is shown, among the computers of every open
// server, by server and then by name; a computer's text names its server
// once computers of more than one server are listed. The choice is one
// computer of one server: the one the operator chose, or the first listed
// when the box was first filled. It stays chosen while it is not listed
// (its server closed or dropped it), and the box then says so. The state of
// its server is followed, as the status bar has it.
PlainComboBox {
    id: box
    objectName: "journalComputer"
    // Room for the server's title as well.
    implicitWidth: 340

    // {id, serverId, sortName, text}
    property var computers: []
    // {id, serverId, text} as listed when chosen; null before any.
    property var chosen: null
    readonly property var current: currentIndex >= 0 && currentIndex < computers.length ? computers[currentIndex] : null
    readonly property bool chosenMissing: chosen !== null && current === null
    // The computer the page is about: the chosen one, else the one the box
    // shows before the first reading.
    readonly property var shown: chosen !== null ? chosen : current
    // The entry of that computer's server (ViewControllerConnection),
    // and why it is not open; "active" only while it is open.
    property var server: null
    readonly property string serverState: Util.serverState(server)
    readonly property bool serverOpen: serverState === "active"
    // Why it is not open, as the status bar has it; also while it tries
    // again after a failure.
    readonly property string serverReason: serverState === "error" || serverState === "connecting"
                                           ? Util.oneLine(ViewControllerConnection.errorString(server.id)) : ""

    // The operator chose a computer.
    signal chosenByOperator()
    // The list was read again.
    signal reloaded()

    model: computers
    onShownChanged: reloadServer()
    textRole: "text"
    displayText: currentIndex >= 0 ? currentText
                                   : (chosen ? qsTr("Not available: %1").arg(chosen.text) : qsTr("No computer"))
    onActivated: choose(index)

    function choose(index) {
        currentIndex = index
        chosen = current
        chosenByOperator()
    }

    function indexOfChosen() {
        for (var i = 0; i < computers.length; ++i) {
            if (!!chosen && Util.isDevice(computers[i], chosen.id, chosen.serverId))
                return i
        }
        return -1
    }

    function reload() {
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
        computers = rows
        var index = chosen === null ? (rows.length > 0 ? 0 : -1) : indexOfChosen()
        currentIndex = index
        if (chosen !== null && index >= 0)
            chosen = rows[index]
        reloadServer()
        reloaded()
    }

    function reloadServer() {
        var entry = shown ? ViewControllerConnection.server(shown.serverId) : null
        server = entry ? entry : null
    }

    Connections {
        target: ViewControllerConnection
        function onServerUpdated(id) {
            if (box.shown && box.shown.serverId === id)
                box.reloadServer()
        }
    }
}
