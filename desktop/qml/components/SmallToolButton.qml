import QtQuick 2.15

// A small flat tool button of a bar, with its tooltip: the replay controls
// and a video tile's title strip.
PlainToolButton {
    // A step button (earlier, later, faster, next frame, ...) counts every
    // click: a button takes the second of two quick clicks as a double click
    // and gives no click for it, so a quick run of clicks would count half.
    property bool countsEveryClick: false

    implicitWidth: 24
    implicitHeight: 22
    padding: 0
    font.pixelSize: 13
    onDoubleClicked: {
        if (countsEveryClick)
            clicked()
    }
}
