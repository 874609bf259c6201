import QtQuick 2.15
import "Util.js" as Util

// The events listed on the journal page, with the rules of the list: each
// event is listed once, whether it came in a history page or among the new
// events; new events of the computer shown go on top, newest first, and
// those of any other computer or server never; a page request waits for its
// own answer. Polled events never stand in for the history: the history is
// due at first and again whenever the computer's server opens anew, whatever
// the list holds meanwhile; the page reads it as soon as it can.
QtObject {
    id: list

    // The computer whose events are listed ({id, serverId}), or null.
    property var computer: null
    // Whether the list is filtered: new events then stay off it.
    property bool filtered: false
    // The history is to be read (again).
    property bool historyDue: true
    // Waiting for the answer to a page request; only that answer ends it.
    property bool loading: false
    property bool moreAvailable: true
    // Why the last page request failed; empty while none failed.
    property string failure: ""
    readonly property int pageSize: 50
    // The name of an event's subject; its id unless the page knows better.
    property var subjectName: function (serverId, deviceId) { return "" }

    readonly property ListModel model: ListModel {}
    // The keys of the events listed.
    property var listedKeys: ({})

    function isComputer(entry, computer) {
        return !!computer && Util.isDevice(entry, computer.id, computer.serverId)
    }

    function subjectText(serverId, deviceId) {
        var id = String(deviceId)
        var name = serverId === undefined || serverId === null || serverId < 0 ? "" : subjectName(serverId, id)
        return Util.oneLine(name ? name : id)
    }

    function row(event, fresh) {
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
                model.append(row(events[i], false))
        }
    }

    // Whatever order they were sorted in.
    function insertFresh(events) {
        if (filtered)
            return
        var rows = []
        for (var i = 0; i < events.length; ++i) {
            if (!isComputer({ id: events[i].computerId, serverId: events[i].serverId }, computer))
                continue
            var at = Util.parseIso(events[i].isoDate)
            rows.push({ event: events[i], time: at ? at.getTime() : -Infinity, index: i })
        }
        rows.sort(function (a, b) { return a.time !== b.time ? (b.time > a.time ? 1 : -1) : a.index - b.index })
        var top = 0
        for (var j = 0; j < rows.length; ++j) {
            if (takeNew(rows[j].event))
                model.insert(top++, row(rows[j].event, true))
        }
    }

    function clear() {
        model.clear()
        listedKeys = ({})
        moreAvailable = true
        failure = ""
        loading = false
    }

    // The list is read anew from the first page.
    function historyAsked() {
        clear()
        historyDue = false
        loading = true
    }

    // The computer is gone (not listed now): none of its events stay, and
    // its history is read again when it is back.
    function computerGone() {
        clear()
        historyDue = true
    }

    // A server opened: when it is the computer's, it may have recorded
    // anything while it was away.
    function serverOpened(serverId) {
        if (computer && computer.serverId === serverId)
            historyDue = true
    }

    function canAskNextPage() {
        return !loading && failure === "" && moreAvailable && model.count > 0
    }

    function nextPageAsked() {
        loading = true
    }

    // The answer to the page request: a failure says why, a short page is
    // the last one. Answers nobody waits for change nothing.
    function pageAnswered(ok, count, errorString) {
        if (!loading)
            return
        loading = false
        if (!ok) {
            failure = errorString !== "" ? errorString : qsTr("The server gave no reason.")
            return
        }
        if (count < pageSize)
            moreAvailable = false
    }
}
