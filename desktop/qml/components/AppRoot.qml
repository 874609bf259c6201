import QtQuick 2.15
import "."

// Base of the main document's root object: the properties the shell writes.
// They live here, and the signals in main.qml, because a QML object cannot
// name a property and a signal "exit" in one document and still emit the
// signal: the derived document sees the signal, this one the property.
Rectangle {
    id: base
    color: Theme.window

    property bool initedStatus: false
    property bool inited: false
    property bool isShow: false
    property bool reset: false
    property string resetReason: ""
    property bool exit: false

    // Set by the document: a close request that should hide the window into
    // the tray instead of ending the program.
    property bool hideOnClose: false
    // Set just before an explicit exit, so that the close request goes through.
    property bool forceExit: false

    signal hideRequested()

    onExitChanged: {
        if (!exit || forceExit || !hideOnClose)
            return
        exit = false
        hideRequested()
    }
}
