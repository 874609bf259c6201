import QtQuick 2.15
import QtQuick.Controls 2.15

// A camera-control button that acts on press and on release.
Button {
    property string tip: ""
    implicitWidth: 44
    implicitHeight: 44
    font.pixelSize: 16
    autoRepeat: false
    ToolTip.visible: hovered && tip !== ""
    ToolTip.delay: 500
    ToolTip.text: tip
}
