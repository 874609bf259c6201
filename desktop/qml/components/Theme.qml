pragma Singleton
import QtQuick 2.15

// Colours and sizes shared by every document of the client.
QtObject {
    readonly property color window: "#121417"
    readonly property color panel: "#1a1d22"
    readonly property color panelAlt: "#20242a"
    readonly property color border: "#2c3139"
    readonly property color tile: "#0b0c0e"
    readonly property color text: "#dfe3e8"
    readonly property color textDim: "#8a939e"
    readonly property color accent: "#26a69a"
    readonly property color selection: "#2f6f9f"
    readonly property color ok: "#43a047"
    readonly property color warning: "#f9a825"
    readonly property color error: "#e53935"
    readonly property color favourite: "#ffc107"
    // Backgrounds of a failure, a warning and a notice box.
    readonly property color errorBack: "#5c1f1f"
    readonly property color warningBack: "#5a4712"
    readonly property color infoBack: "#1f3b4d"
    // A journal event that came while the list was shown.
    readonly property color freshRow: "#203a2f"
    // A calendar day that holds recordings, and a day of another month.
    readonly property color recordedDay: "#1f3d3a"
    readonly property color otherMonth: "#4a525c"
    // A timeline track and its replay cursor.
    readonly property color track: "#0e1013"
    readonly property color cursor: "#ffffff"
    // A tile's title strip over the video: translucent.
    readonly property color tileStrip: "#a0101214"
    // Text on the selection colour and on the warning colour.
    readonly property color textOnSelection: "white"
    readonly property color textOnWarning: "black"

    // The room between the items of a row or column.
    readonly property int spacing: 4
    readonly property int rowHeight: 26
    // The marks of a time ruler.
    readonly property int fontTiny: 10
    readonly property int fontSmall: 11
    readonly property int fontNormal: 12
    // Times in columns, so that their digits line up.
    readonly property string monoFont: "DejaVu Sans Mono"
    // The name column of the timeline strips, and of the ruler above them.
    readonly property int timelineLabelWidth: 150
    // How long the pointer rests on a control before its tooltip shows.
    readonly property int tipDelay: 500

    // The colour of a server or channel state word.
    function stateColor(state) {
        switch (state) {
        case "active": case "open": return ok
        case "connecting": return warning
        case "error": return error
        default: return textDim
        }
    }
}
