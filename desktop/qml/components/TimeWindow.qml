import QtQuick 2.15
import "Util.js" as Util

// The time window of the archive's timeline, with the replay cursor in it.
// It follows the replay time until the operator moves it by hand; playing or
// seeking follows again.
QtObject {
    id: timeWindow

    property date start: Util.startOfDay(new Date())
    // Its length in milliseconds.
    property real span: 24 * 3600 * 1000
    // The replay time; null until one is known.
    property var cursor: null
    property bool follow: true

    readonly property date end: new Date(start.getTime() + span)
    // Where the cursor stands: 0 at the start, 1 at the end, below or above
    // out of view; -1 without a cursor.
    readonly property real cursorRatio: cursor ? (cursor.getTime() - start.getTime()) / span : -1
    readonly property bool cursorInView: !!cursor && cursorRatio >= 0 && cursorRatio <= 1

    // Start and span were set, together.
    signal moved()

    function set(newStart, newSpan) {
        start = newStart
        span = newSpan
        moved()
    }

    // The operator moves the view: it stays where it was put.
    function moveTo(newStart, newSpan) {
        follow = false
        set(newStart, newSpan)
    }
    function earlier() {
        moveTo(new Date(start.getTime() - span / 2), span)
    }
    function later() {
        moveTo(new Date(start.getTime() + span / 2), span)
    }
    function showDay(day) {
        moveTo(day, 24 * 3600 * 1000)
    }

    // The cursor is brought into view, a tenth of the window from the start,
    // and followed from then on.
    function followCursor() {
        follow = true
        if (cursor && !cursorInView)
            set(new Date(cursor.getTime() - span / 10), span)
    }

    // A window of that many hours about the cursor, or about the middle when
    // the cursor is out of view; the whole day from its midnight.
    function zoom(hours) {
        var centre = cursorInView ? cursor.getTime() : start.getTime() + span / 2
        var newSpan = hours * 3600 * 1000
        set(hours === 24 ? Util.startOfDay(new Date(centre)) : new Date(centre - newSpan / 2), newSpan)
    }
}
