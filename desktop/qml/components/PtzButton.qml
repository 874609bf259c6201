import QtQuick 2.15

// A camera-control button that acts on press and on release.
PlainButton {
    implicitWidth: 44
    implicitHeight: 44
    font.pixelSize: 16
    autoRepeat: false
}
