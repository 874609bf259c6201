import QtQuick 2.15
import QtTest 1.2
import "qrc:/app/applications/quor/components"

// The journal page's list, as the shipped documents have it: each event
// listed once however it came, new events of the computer shown on top and
// newest first, none of another computer or server, and the history due
// again once the computer's server opens anew, whatever polled events came
// into the list meanwhile.
TestCase {
    name: "JournalEvents"

    JournalEvents {
        id: list
    }

    // An event as the journal view hands it out: the computer "node-1" of
    // server 1 unless the case says otherwise. Its key is its text, so that
    // the same text is the same event.
    function event(text, time, serverId, computerId) {
        return { time: time, text: text, type: "Warning", deviceId: "cam-1",
                 isoDate: "2026-12-17T" + time + ".000", serverId: serverId === undefined ? 1 : serverId,
                 computerId: computerId || "node-1",
                 key: (serverId === undefined ? 1 : serverId) + "/" + (computerId || "node-1") + "/" + text }
    }

    function rows() {
        var texts = []
        for (var i = 0; i < list.model.count; ++i)
            texts.push(list.model.get(i).text)
        return texts
    }

    function init() {
        list.computer = { id: "node-1", serverId: 1 }
        list.filtered = false
        list.historyAsked()
    }

    // Each step: "history" (a history page), "fresh" (polled events), both
    // with events as [text, time, serverId, computerId].
    function test_listing_data() {
        return [
            { tag: "a history page in its order",
              steps: [["history", [["b", "10:00:02"], ["a", "10:00:01"]]]], expected: ["b", "a"] },
            { tag: "new events on top, newest first",
              steps: [["history", [["old", "09:00:00"]]],
                      ["fresh", [["x", "10:00:01"], ["z", "10:00:03"], ["y", "10:00:02"]]]],
              expected: ["z", "y", "x", "old"] },
            { tag: "later new events above earlier ones",
              steps: [["fresh", [["x", "10:00:01"]]], ["fresh", [["y", "10:00:02"]]]], expected: ["y", "x"] },
            { tag: "a new event that the next page also holds is listed once",
              steps: [["fresh", [["x", "10:00:01"]]], ["history", [["x", "10:00:01"], ["old", "09:00:00"]]]],
              expected: ["x", "old"] },
            { tag: "a history event polled again is listed once",
              steps: [["history", [["x", "10:00:01"]]], ["fresh", [["x", "10:00:01"], ["y", "10:00:02"]]]],
              expected: ["y", "x"] },
            { tag: "the same event twice in one answer",
              steps: [["fresh", [["x", "10:00:01"], ["x", "10:00:01"]]]], expected: ["x"] },
            { tag: "never another server's computer of the same id",
              steps: [["fresh", [["other", "10:00:05", 2], ["own", "10:00:01"]]]], expected: ["own"] },
            { tag: "never another computer of the same server",
              steps: [["fresh", [["other", "10:00:05", 1, "node-2"], ["own", "10:00:01"]]]], expected: ["own"] },
            { tag: "the same event of another server is another event",
              steps: [["fresh", [["x", "10:00:01"]]], ["history", [["x", "10:00:01", 2]]]], expected: ["x", "x"] },
            { tag: "no new events while filtered", filtered: true,
              steps: [["history", [["match", "09:00:00"]]], ["fresh", [["x", "10:00:01"]]]], expected: ["match"] },
            { tag: "no new events without a computer", computer: null,
              steps: [["fresh", [["x", "10:00:01"]]]], expected: [] }
        ]
    }

    function test_listing(data) {
        if (data.computer !== undefined)
            list.computer = data.computer
        list.filtered = data.filtered === true
        for (var i = 0; i < data.steps.length; ++i) {
            var events = data.steps[i][1].map(function (e) { return event(e[0], e[1], e[2], e[3]) })
            if (data.steps[i][0] === "history")
                list.appendHistory(events)
            else
                list.insertFresh(events)
        }
        compare(rows(), data.expected)
    }

    // Steps: "read" (the page reads the history), "polled" (new events of
    // the computer come), "opened N" (server N opens), "gone" (the computer
    // is not listed now), "computer N" (the computer of server N is shown).
    function test_historyDue_data() {
        return [
            { tag: "due at first", fromStart: true, steps: [], due: true },
            { tag: "not due once read", steps: ["read"], due: false },
            { tag: "polled events do not stand in for it at first", fromStart: true, steps: ["polled"], due: true },
            { tag: "due again after its server's reopening", steps: ["read", "opened 1"], due: true },
            { tag: "polled events after the reopening do not stand in for it",
              steps: ["read", "opened 1", "polled", "polled"], due: true, rows: 2 },
            { tag: "polled events before the reopening neither", steps: ["read", "polled", "opened 1"], due: true },
            { tag: "not due for another server's reopening", steps: ["read", "opened 2"], due: false },
            { tag: "read after the reopening", steps: ["read", "opened 1", "polled", "read"], due: false, rows: 0 },
            { tag: "due once the computer is gone", steps: ["read", "polled", "gone"], due: true, rows: 0 },
            { tag: "the computer shown counts: another server's reopening",
              steps: ["computer 2", "read", "opened 1"], due: false },
            { tag: "the computer shown counts: its own server's reopening",
              steps: ["computer 2", "read", "opened 2"], due: true }
        ]
    }

    function test_historyDue(data) {
        if (data.fromStart)
            list.historyDue = true
        var polled = 0
        for (var i = 0; i < data.steps.length; ++i) {
            var step = data.steps[i].split(" ")
            if (step[0] === "read")
                list.historyAsked()
            else if (step[0] === "polled")
                list.insertFresh([event("polled " + polled, "10:00:0" + polled++)])
            else if (step[0] === "opened")
                list.serverOpened(Number(step[1]))
            else if (step[0] === "gone")
                list.computerGone()
            else if (step[0] === "computer")
                list.computer = { id: "node-1", serverId: Number(step[1]) }
        }
        compare(list.historyDue, data.due)
        if (data.rows !== undefined)
            compare(list.model.count, data.rows)
    }

    function test_pageAnswered_data() {
        return [
            { tag: "a full page: more may come", ok: true, count: 50, more: true, failure: "" },
            { tag: "a short page is the last", ok: true, count: 12, more: false, failure: "" },
            { tag: "a failure says why", ok: false, count: 0, error: "journal offline", more: true,
              failure: "journal offline" },
            { tag: "a failure without a reason", ok: false, count: 0, error: "", more: true,
              failure: "The server gave no reason." },
            { tag: "an answer nobody waits for", waiting: false, ok: false, count: 0, error: "late", more: true,
              failure: "" }
        ]
    }

    function test_pageAnswered(data) {
        list.loading = data.waiting !== false
        list.pageAnswered(data.ok, data.count, data.error || "")
        compare(list.loading, false)
        compare(list.moreAvailable, data.more)
        compare(list.failure, data.failure)
    }
}
