import QtQuick 2.15

// A small flat button of a tile's title strip, with its tooltip.
PlainToolButton {
    implicitWidth: 24
    implicitHeight: 22
    padding: 0
    font.pixelSize: 13
}
