import QtQuick 2.15

// Entry document of the shell tests: the root object that the shell expects,
// with switches the tests turn.
Rectangle {
    id: root
    width: 640
    height: 480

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

    // A close request turns "exit" true; with vetoExit the document keeps
    // the application running.
    property bool vetoExit: false
    property int exitRequests: 0
    onExitChanged: {
        if (!exit)
            return
        exitRequests += 1
        if (vetoExit)
            exit = false
    }

    // Asks for a restart and goes on working in the same handler.
    property bool restartHandlerDone: false
    function requestRestart() {
        root.restart()
        root.restartHandlerDone = root.inited && root.width > 0
    }
}
