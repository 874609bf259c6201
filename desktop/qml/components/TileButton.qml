import QtQuick 2.15
import QtQuick.Controls 2.15

// A small flat button of a tile's title strip, with its tooltip.
ToolButton {
    id: button
    property string tip: ""
    implicitWidth: 24
    implicitHeight: 22
    padding: 0
    font.pixelSize: 13
    ToolTip.visible: hovered && tip !== ""
    ToolTip.delay: 500
    ToolTip.text: tip
}
