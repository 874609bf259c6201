import QtQuick 2.15
import QtTest 1.2
import "qrc:/app/applications/quor/components"

// The archive's time window, as the shipped documents have it: zoom about
// the replay cursor, the whole day from midnight, earlier and later by half
// a window, following the cursor, and where the cursor stands in the window.
// Local times of one day in March; the tests run in a zone whose offset is
// not a whole number of hours.
TestCase {
    name: "TimeWindow"

    readonly property real hour: 3600 * 1000

    TimeWindow {
        id: window
    }

    SignalSpy {
        id: moved
        target: window
        signalName: "moved"
    }

    // A local time on a day of March 2024.
    function at(day, hours, minutes) {
        return new Date(2024, 2, day, hours, minutes || 0)
    }

    // The window as a case gives it: start, span in hours, cursor or null,
    // and whether it follows the cursor.
    function setUp(data) {
        window.start = data.start
        window.span = data.hours * hour
        window.cursor = data.cursor === undefined ? null : data.cursor
        window.follow = data.follow === undefined ? true : data.follow
        moved.clear()
    }

    function compareWindow(start, hours) {
        compare(window.start.getTime(), start.getTime(), "start " + window.start + ", expected " + start)
        compare(window.span, hours * hour)
        compare(window.end.getTime(), start.getTime() + hours * hour)
    }

    function test_zoom_data() {
        return [
            { tag: "about the cursor in view", start: at(10, 0), hours: 24, cursor: at(10, 10), zoom: 6,
              expected: at(10, 7) },
            { tag: "about the cursor at the window's start", start: at(10, 9), hours: 6, cursor: at(10, 9), zoom: 1,
              expected: at(10, 8, 30) },
            { tag: "about the cursor at the window's end", start: at(10, 9), hours: 6, cursor: at(10, 15), zoom: 3,
              expected: at(10, 13, 30) },
            { tag: "about the middle without a cursor", start: at(10, 0), hours: 24, cursor: null, zoom: 6,
              expected: at(10, 9) },
            { tag: "about the middle with the cursor before the window", start: at(10, 0), hours: 24,
              cursor: at(9, 20), zoom: 12, expected: at(10, 6) },
            { tag: "about the middle with the cursor after the window", start: at(10, 6), hours: 6,
              cursor: at(11, 1), zoom: 1, expected: at(10, 8, 30) },
            { tag: "a day from the midnight of the cursor's day", start: at(10, 7), hours: 6, cursor: at(10, 10),
              zoom: 24, expected: at(10, 0) },
            { tag: "a day from the midnight of the middle's day", start: at(10, 22), hours: 6, cursor: null,
              zoom: 24, expected: at(11, 0) },
            { tag: "a day from midnight, the cursor out of view", start: at(10, 22), hours: 6, cursor: at(10, 10),
              zoom: 24, expected: at(11, 0) },
            { tag: "zooming keeps a window moved by hand where it is", start: at(10, 0), hours: 24,
              cursor: at(10, 18), follow: false, zoom: 12, expected: at(10, 12) }
        ]
    }

    function test_zoom(data) {
        setUp(data)
        window.zoom(data.zoom)
        compareWindow(data.expected, data.zoom)
        compare(window.follow, data.follow === undefined ? true : data.follow)
        compare(moved.count, 1)
    }

    function test_steps_data() {
        return [
            { tag: "earlier by half a window", start: at(10, 12), hours: 6, step: "earlier", expected: at(10, 9) },
            { tag: "later by half a window", start: at(10, 12), hours: 6, step: "later", expected: at(10, 15) },
            { tag: "earlier across midnight", start: at(10, 0), hours: 24, step: "earlier", expected: at(9, 12) },
            { tag: "later across midnight", start: at(10, 23), hours: 1, step: "later", expected: at(10, 23, 30) },
            { tag: "later twice", start: at(10, 0), hours: 3, step: "later", times: 2, expected: at(10, 3) },
            { tag: "a day chosen", start: at(10, 7), hours: 3, step: "day", day: at(5, 0), expected: at(5, 0),
              expectedHours: 24 }
        ]
    }

    // A step by hand leaves the cursor behind: the view stays where it is put.
    function test_steps(data) {
        setUp(data)
        window.cursor = data.start
        var times = data.times || 1
        for (var i = 0; i < times; ++i) {
            if (data.step === "earlier")
                window.earlier()
            else if (data.step === "later")
                window.later()
            else
                window.showDay(data.day)
        }
        compareWindow(data.expected, data.expectedHours || data.hours)
        compare(window.follow, false)
        compare(moved.count, times)
    }

    function test_followCursor_data() {
        return [
            { tag: "a cursor after the window", start: at(10, 0), hours: 24, cursor: at(11, 6), follow: false,
              expected: new Date(at(11, 6).getTime() - 2.4 * 3600 * 1000), moves: 1 },
            { tag: "a cursor before the window", start: at(10, 12), hours: 1, cursor: at(10, 9), follow: false,
              expected: at(10, 8, 54), moves: 1 },
            { tag: "a cursor in view", start: at(10, 6), hours: 6, cursor: at(10, 11), follow: false,
              expected: at(10, 6), moves: 0 },
            { tag: "a cursor at the window's end", start: at(10, 6), hours: 6, cursor: at(10, 12), follow: false,
              expected: at(10, 6), moves: 0 },
            { tag: "no cursor", start: at(10, 6), hours: 6, cursor: null, follow: false, expected: at(10, 6),
              moves: 0 }
        ]
    }

    function test_followCursor(data) {
        setUp(data)
        window.followCursor()
        compareWindow(data.expected, data.hours)
        compare(window.follow, true)
        compare(moved.count, data.moves)
        if (data.cursor !== null)
            verify(window.cursorInView)
    }

    function test_cursorRatio_data() {
        return [
            { tag: "no cursor", cursor: null, ratio: -1, inView: false },
            { tag: "at the start", cursor: at(10, 6), ratio: 0, inView: true },
            { tag: "in the middle", cursor: at(10, 9), ratio: 0.5, inView: true },
            { tag: "at the end", cursor: at(10, 12), ratio: 1, inView: true },
            { tag: "before", cursor: at(10, 3), ratio: -0.5, inView: false },
            { tag: "after", cursor: at(10, 18), ratio: 2, inView: false }
        ]
    }

    function test_cursorRatio(data) {
        setUp({ start: at(10, 6), hours: 6, cursor: data.cursor })
        compare(window.cursorRatio, data.ratio)
        compare(window.cursorInView, data.inView)
    }
}
