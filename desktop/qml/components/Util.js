.pragma library

// Helpers shared by the documents: text of settings values, time texts.

// A byte-array setting reaches QML as an ArrayBuffer; text settings as strings.
function bytesToString(value) {
    if (value === undefined || value === null)
        return ""
    if (typeof value === "string")
        return value
    if (value instanceof ArrayBuffer) {
        var bytes = new Uint8Array(value)
        var s = ""
        for (var i = 0; i < bytes.length; ++i)
            s += String.fromCharCode(bytes[i])
        try {
            return decodeURIComponent(escape(s))
        } catch (e) {
            return s
        }
    }
    return String(value)
}

// The characters that steer the bidirectional order of a line rather than
// show anything (Unicode's Bidi_Control property): the Arabic letter mark,
// the left-to-right and right-to-left marks, the embeddings and overrides
// with their pop, and the isolates. Each one in a name can reorder the text
// around the name.
var bidiControls = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g

// A name on one line: line breaks and tabs from a server read as blanks, so a
// row never grows over the rows below it; and its bidirectional controls are
// dropped, so that a name can't reorder the text around it (a file name after
// it, the rest of a message).
function oneLine(text) {
    return text === undefined || text === null ? ""
        : inOrder(String(text).replace(/[\r\n\t\v\f\u0085\u2028\u2029]+/g, " "))
}

// A text without bidirectional controls, for a text that keeps its line
// breaks (a notification).
function inOrder(text) {
    return text === undefined || text === null ? "" : String(text).replace(bidiControls, "")
}

// A message template with its %1 ... %9 filled in one pass: a "%2" inside
// the first value (a camera's name, a file name) stays as it is and is never
// taken for a place of the second. format(qsTr("Saved %1 as %2"), name, file).
// A place without a value stays as written.
function format(template) {
    var values = arguments
    return String(template).replace(/%([1-9])/g, function(place, n) {
        return Number(n) < values.length ? String(values[Number(n)]) : place
    })
}

// The state of a server entry of ViewControllerConnection as the window
// shows it: a server whose session is up but whose opening failed after it
// (its device list could not be read, say) is no open server but an error.
function serverState(entry) {
    if (!entry)
        return ""
    return entry.initFailed === true ? "error" : (entry.state || "")
}

// A device's reference in maps and lists: its server's id and its own, since
// two servers may know the same id. The archive player reads sources by the
// same form (PlaybackViewController::sourceKey).
function deviceKey(serverId, id) {
    return serverId + "/" + id
}

// Whether an entry {id, serverId, ...} refers to that device.
function isDevice(entry, id, serverId) {
    return !!entry && entry.id === id && entry.serverId === serverId
}

// The position of the entry {id, serverId, ...} of that device in a list
// (null entries allowed); -1 when none refers to it.
function indexOfDevice(list, id, serverId) {
    for (var i = 0; i < list.length; ++i) {
        if (isDevice(list[i], id, serverId))
            return i
    }
    return -1
}

// A device entry as the documents list, show and put on tiles: its id,
// server, kind, name on one line, computer and whether it is a PTZ camera,
// from a device list's entry (or a list row with the same fields). Callers
// set their own fields on it by name: thousands of archive rows are made
// and sorted at once, and rows grown alike stay quick to read.
function deviceEntry(device) {
    return { id: String(device.id), serverId: device.serverId, type: String(device.type || ""),
             name: oneLine(device.name), computer: String(device.computer || ""), isPtz: device.isPtz === true }
}

// deviceKey() of each computer among the entries -> its name on one line.
function computerNames(entries) {
    var names = {}
    for (var i = 0; i < entries.length; ++i) {
        if (entries[i].type === "computer")
            names[deviceKey(entries[i].serverId, entries[i].id)] = oneLine(entries[i].name)
    }
    return names
}

// A computer as the operator reads it: "name (id)", or its id alone while
// its name is not known. Both are given on one line (oneLine()).
function computerLabel(name, id) {
    return name ? name + " (" + id + ")" : id
}

// The order of two values for Array.sort: -1, 0 or 1, texts as texts and
// numbers as numbers. By several keys: compare(a.x, b.x) || compare(a.y, b.y).
function compare(x, y) {
    return x < y ? -1 : (x > y ? 1 : 0)
}

// Server id -> the server's title on one line, from the server list.
function serverTitles(servers) {
    var titles = {}
    for (var i = 0; i < servers.length; ++i)
        titles[servers[i].id] = oneLine(servers[i].title)
    return titles
}

// How many servers the entries {serverId, ...} belong to.
function serverCount(entries) {
    var seen = {}
    var count = 0
    for (var i = 0; i < entries.length; ++i) {
        if (!seen[entries[i].serverId]) {
            seen[entries[i].serverId] = true
            ++count
        }
    }
    return count
}

// Journal categories {id, name} in the order of their numbers ("10" after
// "9", not after "1"), then those without a number by name.
function categoriesByNumber(categories) {
    var number = function (c) { return /^\s*\d+\s*$/.test(c.id) ? parseInt(c.id, 10) : NaN }
    return categories.slice(0).sort(function (a, b) {
        var x = number(a), y = number(b)
        if (!isNaN(x) && !isNaN(y) && x !== y)
            return x - y
        if (isNaN(x) !== isNaN(y))
            return isNaN(x) ? 1 : -1
        return String(a.name).localeCompare(String(b.name))
    })
}

// Why a server's id can't be kept (in the settings, on a tile) as it is, or
// "" when it can: "long" beyond maxLength characters, since the settings
// file has a size limit; "broken" for text that is not valid UTF-16 (a
// surrogate without its pair), which has no UTF-8 form: a setting kept as
// bytes would read back "?" in its place and name another device.
function idFault(id, maxLength) {
    var text = String(id)
    if (text.length > maxLength)
        return "long"
    return /[\ud800-\udbff](?![\udc00-\udfff])|(?:^|[^\ud800-\udbff])[\udc00-\udfff]/.test(text) ? "broken" : ""
}

// A JSON text, or the fallback when it does not parse.
function parseJson(text, fallback) {
    try {
        var v = JSON.parse(text)
        return v === null || v === undefined ? fallback : v
    } catch (e) {
        return fallback
    }
}

// A whole number with leading zeros, for keys that sort as text.
function pad(n, width) {
    var s = String(Math.abs(Math.floor(n)))
    while (s.length < (width || 2))
        s = "0" + s
    return s
}

// Local time as extended ISO 8601 with milliseconds and no zone, as the
// server reads it and the stored player position holds it.
function isoLocal(d) {
    return Qt.formatDateTime(d, "yyyy-MM-dd'T'HH:mm:ss.zzz")
}

function dayText(d) {
    return Qt.formatDateTime(d, "yyyy-MM-dd")
}

// 24-hour local time of day; with milliseconds, or to the minute.
function timeText(d) {
    return Qt.formatDateTime(d, "HH:mm:ss")
}
function timeTextMs(d) {
    return Qt.formatDateTime(d, "HH:mm:ss.zzz")
}
function minuteText(d) {
    return Qt.formatDateTime(d, "HH:mm")
}

// The index-th mark of a time ruler starting at `start`, on whole steps of
// the local clock: steps counted from the epoch would fall at half past the
// hour in zones whose offset is not a whole number of hours.
function rulerMark(start, stepMs, index) {
    var offset = -start.getTimezoneOffset() * 60000
    var first = Math.ceil((start.getTime() + offset) / stepMs) * stepMs - offset
    return new Date(first + index * stepMs)
}

function startOfDay(d) {
    return new Date(d.getFullYear(), d.getMonth(), d.getDate())
}

// A date from an ISO text; null when it does not parse.
function parseIso(text) {
    if (!text)
        return null
    var m = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?(Z|[+-]\d{2}:?\d{2})?$/.exec(String(text).trim())
    if (!m)
        return null
    if (m[8]) {
        var d = new Date(String(text).trim())
        return isNaN(d.getTime()) ? null : d
    }
    var ms = m[7] ? parseInt((m[7] + "00").substring(0, 3), 10) : 0
    return new Date(+m[1], +m[2] - 1, +m[3], +(m[4] || 0), +(m[5] || 0), +(m[6] || 0), ms)
}

// The speed of the archive player as the operator reads it: the factor of
// the normal speed, "½" and "¼" for those two, a minus sign (−) backwards,
// and "0×" when the player stands still: "1×", "½×", "0.125×", "−2×", "0×".
function speedText(percent) {
    var p = Number(percent)
    if (p === 0)
        return "0×"
    var v = p / 100
    var a = Math.abs(v)
    var t = a >= 1 ? String(a) : (a === 0.5 ? "½" : (a === 0.25 ? "¼" : String(a)))
    return (v < 0 ? "−" : "") + t + "×"
}
