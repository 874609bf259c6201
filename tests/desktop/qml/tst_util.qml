import QtQuick 2.15
import QtTest 1.2
import "qrc:/app/applications/quor/components/Util.js" as Util

// The texts and times the documents make with Util.js. The tests run in a
// zone whose offset is not whole hours, so local time and UTC can't be
// confused unnoticed.
TestCase {
    name: "Util"

    function test_rulerMarksFollowTheLocalClock_data() {
        return [
            { tag: "midnight, two hours", start: [0, 0], stepMinutes: 120, firstMark: [0, 0] },
            { tag: "ten past, one hour", start: [0, 10], stepMinutes: 60, firstMark: [1, 0] },
            { tag: "quarter past one, half hours", start: [1, 15], stepMinutes: 30, firstMark: [1, 30] },
            { tag: "three minutes past, five minutes", start: [9, 3], stepMinutes: 5, firstMark: [9, 5] }
        ]
    }

    // Marks counted from the epoch would read 01:30, 03:30, ... here.
    function test_rulerMarksFollowTheLocalClock(data) {
        var start = new Date(2026, 11, 17, data.start[0], data.start[1])
        var first = new Date(2026, 11, 17, data.firstMark[0], data.firstMark[1])
        var stepMs = data.stepMinutes * 60000
        for (var index = 0; index < 3; ++index)
            compare(Util.rulerMark(start, stepMs, index).getTime(), first.getTime() + index * stepMs,
                    "mark " + index)
    }

    function test_timeTextsKeepTheirForm_data() {
        return [
            { tag: "morning", time: new Date(2026, 11, 17, 9, 5, 3, 7), iso: "2026-12-17T09:05:03.007",
              day: "2026-12-17", clock: "09:05:03", clockMs: "09:05:03.007" },
            { tag: "midnight", time: new Date(2026, 0, 1, 0, 0), iso: "2026-01-01T00:00:00.000",
              day: "2026-01-01", clock: "00:00:00", clockMs: "00:00:00.000" },
            { tag: "last millisecond", time: new Date(2025, 5, 30, 23, 59, 59, 999), iso: "2025-06-30T23:59:59.999",
              day: "2025-06-30", clock: "23:59:59", clockMs: "23:59:59.999" },
            { tag: "afternoon", time: new Date(2026, 2, 9, 13, 40, 10, 120), iso: "2026-03-09T13:40:10.120",
              day: "2026-03-09", clock: "13:40:10", clockMs: "13:40:10.120" }
        ]
    }

    // The texts the server, the stored position and the operator read: local
    // time, 24 hours, milliseconds where asked for.
    function test_timeTextsKeepTheirForm(data) {
        compare(Util.isoLocal(data.time), data.iso)
        compare(Util.dayText(data.time), data.day)
        compare(Util.timeText(data.time), data.clock)
        compare(Util.timeTextMs(data.time), data.clockMs)
        compare(Util.minuteText(data.time), data.clock.substring(0, 5))
        // What the documents write, they read back.
        compare(Util.parseIso(data.iso).getTime(), data.time.getTime())
    }

    function test_speedTexts_data() {
        return [
            { tag: "normal", percent: 100, text: "1×" },
            { tag: "double", percent: 200, text: "2×" },
            { tag: "half", percent: 50, text: "½×" },
            { tag: "quarter", percent: 25, text: "¼×" },
            { tag: "eighth", percent: 12.5, text: "0.125×" },
            { tag: "backwards", percent: -200, text: "−2×" },
            { tag: "backwards half", percent: -50, text: "−½×" },
            { tag: "stopped", percent: 0, text: "0×" }
        ]
    }

    function test_speedTexts(data) {
        compare(Util.speedText(data.percent), data.text)
    }

    function test_templatesAreFilledInOnePass_data() {
        return [
            { tag: "in order", template: "Snapshot of \"%1\" saved as %2", values: ["Gate", "/s/1.png"],
              text: "Snapshot of \"Gate\" saved as /s/1.png" },
            // A value is never searched for places of the values after it.
            { tag: "places in a name", template: "Snapshot of \"%1\" saved as %2",
              values: ["%1 and %2 %L1", "/s/1.png"], text: "Snapshot of \"%1 and %2 %L1\" saved as /s/1.png" },
            { tag: "places in both", template: "The command \"%1\" was refused by the server \"%2\".",
              values: ["%1 cmd %2", "%2"], text: "The command \"%1 cmd %2\" was refused by the server \"%2\"." },
            { tag: "translated order", template: "Сервер «%2» отклонил команду «%1».", values: ["Open gate", "North"],
              text: "Сервер «North» отклонил команду «Open gate»." },
            { tag: "a place twice", template: "%1 (%1)", values: ["cam-1"], text: "cam-1 (cam-1)" },
            { tag: "place without a value", template: "%1 of %3", values: ["x"], text: "x of %3" },
            { tag: "replacement patterns stay", template: "[%1]", values: ["$& $1 $$"], text: "[$& $1 $$]" },
            { tag: "numbers", template: "%1 camera(s) (Ctrl+%2)", values: [9, 3], text: "9 camera(s) (Ctrl+3)" },
            { tag: "empty value", template: "a%1b", values: [""], text: "ab" }
        ]
    }

    // Util.format: the one way the documents put a server's, a file's or the
    // operator's text into a message.
    function test_templatesAreFilledInOnePass(data) {
        compare(Util.format.apply(null, [data.template].concat(data.values)), data.text)
    }

    function test_oneLineKeepsANameInItsPlace_data() {
        return [
            { tag: "plain", name: "Entrance", shown: "Entrance" },
            { tag: "line breaks", name: "North\ngate\r\n2", shown: "North gate 2" },
            // A right-to-left override would show "live txt.exe", and reverse
            // the rest of a message after the name.
            { tag: "override", name: "\u202eevil\u202c txt.exe", shown: "evil txt.exe" },
            { tag: "override left open", name: "\u202ecam", shown: "cam" },
            { tag: "embeddings", name: "\u202aa\u202bb\u202dc", shown: "abc" },
            { tag: "isolates", name: "\u2066a\u2067b\u2068c\u2069", shown: "abc" },
            // A right-to-left mark would show "evil txt.exe"; an Arabic letter
            // mark "Cam 30 20 10".
            { tag: "right-to-left marks", name: "\u200ftxt.exe\u200f evil", shown: "txt.exe evil" },
            { tag: "left-to-right mark", name: "a\u200e b", shown: "a b" },
            { tag: "Arabic letter mark", name: "Cam \u061c10 20 30", shown: "Cam 10 20 30" },
            { tag: "computer", name: "\u200fnorth\u200f Recorder", shown: "north Recorder" },
            { tag: "joiners stay", name: "a\u200db\u200cc", shown: "a\u200db\u200cc" },
            { tag: "right-to-left letters stay", name: "מצלמה 2", shown: "מצלמה 2" }
        ]
    }

    function test_oneLineKeepsANameInItsPlace(data) {
        compare(Util.oneLine(data.name), data.shown)
    }

    function test_idFaultNamesWhatTheSettingsCantKeep_data() {
        var bound = "x".repeat(8)
        return [
            { tag: "plain", id: "cam-1", fault: "" },
            { tag: "empty", id: "", fault: "" },
            { tag: "at the bound", id: bound, fault: "" },
            { tag: "one more", id: bound + "x", fault: "long" },
            { tag: "pair", id: "a\ud83d\ude00b", fault: "" },
            { tag: "high surrogate alone", id: "a\ud800b", fault: "broken" },
            { tag: "high surrogate at the end", id: "a\ud800", fault: "broken" },
            { tag: "low surrogate first", id: "\udc00a", fault: "broken" },
            { tag: "pair the wrong way round", id: "\ude00\ud83d", fault: "broken" },
            { tag: "high surrogate before a pair", id: "\ud83d\ud83d\ude00", fault: "broken" },
            { tag: "low surrogate after a pair", id: "\ud83d\ude00\ude00", fault: "broken" },
            { tag: "a number", id: 12345, fault: "" }
        ]
    }

    function test_idFaultNamesWhatTheSettingsCantKeep(data) {
        compare(Util.idFault(data.id, 8), data.fault)
    }

    // A notification keeps its lines, and drops the same controls.
    function test_inOrderKeepsLines() {
        compare(Util.inOrder("Smoke\u200f in\nhall\u061c 2\u202e"), "Smoke in\nhall 2")
        compare(Util.inOrder(null), "")
    }
}
