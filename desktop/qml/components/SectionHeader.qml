import QtQuick 2.15

// The header of a section of a list: a computer's devices or sources, the
// favourites.
Rectangle {
    id: header

    property string text: ""

    implicitHeight: 20
    color: Theme.panelAlt

    PlainLabel {
        x: 4
        width: parent.width - 8
        anchors.verticalCenter: parent.verticalCenter
        text: header.text
        elide: Text.ElideRight
        color: Theme.textDim
        font.pixelSize: Theme.fontSmall
        font.bold: true
    }
}
