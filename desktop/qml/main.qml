import QtQuick 2.15

// Entry document of the main window. The shell finds the root object by
// name and drives it through the properties and signals below.
Rectangle {
    id: root
    objectName: "root"
    width: 1280
    height: 800
    color: "#15181c"

    signal restart()
    signal exit()
    signal logout()
    signal maximize()
    signal minimize()
    signal overAll(bool on)

    property bool initedStatus: false
    property bool inited: false
    property bool isShow: false
    property bool reset: false
    property string resetReason: ""
    property bool exit: false
}
