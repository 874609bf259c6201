import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import Qt.labs.platform 1.1 as Platform
import "components"

// Main window of the client. The shell finds this root object, connects the
// signals below and writes the properties declared in AppRoot.
AppRoot {
    id: root
    objectName: "root"
    // The window keeps the size stored for it (or given by its owner);
    // the content follows the window.
    width: Window.window && Window.window.width > 0 ? Window.window.width : 1280
    height: Window.window && Window.window.height > 0 ? Window.window.height : 800

    signal restart()
    signal exit()
    signal logout()
    signal maximize()
    signal minimize()
    signal overAll(bool on)

    Material.theme: Material.Dark
    Material.accent: Theme.accent

    readonly property int tabLive: 0
    readonly property int tabArchive: 1
    readonly property int tabJournal: 2
    readonly property int tabServers: 3
    readonly property int tabSettings: 4

    property bool fullScreen: false
    readonly property bool stayOnTop: uiSettings.overAll

    UiSettings { id: uiSettings }

    // The shell makes its tray icon at start only, and a desktop may have no
    // tray at all: the window never hides into a tray that is not there.
    property bool trayShown: false
    Platform.SystemTrayIcon {
        id: trayProbe
        visible: false
    }
    hideOnClose: trayShown && uiSettings.recvDataInTray
    onHideRequested: root.Window.window.hide()

    function setFullScreen(on) {
        fullScreen = on
        if (on)
            root.maximize()
        else
            root.minimize()
    }
    // Ends the program through the window's own close path, so the shell
    // stores the window geometry first.
    function requestExit() {
        root.forceExit = true
        if (!root.Window.window || !root.Window.window.close())
            root.exit()
    }
    function showMessage(text, isError) {
        notifications.show(text, isError ? "error" : "info")
    }
    // The shell rebuilds the window on a restart (a realm switch asks for
    // one): the new window opens on the tab the operator was on.
    function restartWindow() {
        uiSettings.reloadTab = tabs.currentIndex
        root.restart()
    }
    function restoreTab() {
        var tab = uiSettings.reloadTab
        if (!(tab >= 0))
            return
        uiSettings.reloadTab = -1
        if (tab < tabs.count)
            tabs.currentIndex = tab
    }

    Component.onCompleted: {
        uiSettings.register()
        restoreTab()
        trayShown = uiSettings.showInTray && trayProbe.available
        live.restore()
        ViewControllerJournal.start()
        var servers = ViewControllerConnection.servers()
        for (var i = 0; i < servers.length; ++i) {
            if (servers[i].state === "active")
                ViewControllerJournal.pullNotification(servers[i].id)
        }
    }

    // The shell applies the setting to the window: on a toggle here, or on
    // a change made in the realm dialog.
    Connections {
        target: uiSettings
        function onOverAllChanged() {
            if (uiSettings.ready)
                root.overAll(uiSettings.overAll)
        }
    }

    Connections {
        target: ViewControllerConnection
        // Warnings come from the polling of every open server.
        function onServerOpenned(id) { ViewControllerJournal.pullNotification(id) }
    }

    Connections {
        target: root.Window.window
        ignoreUnknownSignals: true
        function onVisibilityChanged(visibility) {
            if (visibility === Window.Maximized && !root.fullScreen && uiSettings.fullScreenOnMaximize)
                root.setFullScreen(true)
        }
    }

    Connections {
        target: ViewControllerJournal
        // While the window is shown the warnings appear here; the shell shows
        // them in the tray while it is hidden.
        function onNotifyApplication() {
            if (!root.isShow)
                return
            var list = ViewControllerJournal.newNotifications()
            for (var i = 0; i < list.length; ++i)
                notifications.show((list[i].type || "") + " · " + (list[i].time || "") + "\n" + (list[i].text || ""), "warning")
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopBar {
            id: topBar
            Layout.fillWidth: true
            currentTab: tabs.currentIndex
            liveColumns: live.columns
            fullScreen: root.fullScreen
            stayOnTop: root.stayOnTop
            onTabRequested: tabs.currentIndex = index
            onLayoutRequested: live.setColumns(columns)
            onFullScreenRequested: root.setFullScreen(!root.fullScreen)
            onStayOnTopRequested: uiSettings.overAll = on
            onRestartRequested: root.restartWindow()
            onExitRequested: root.requestExit()
        }

        Rectangle {
            Layout.fillWidth: true
            visible: root.reset
            implicitHeight: visible ? resetLabel.implicitHeight + 8 : 0
            color: Theme.warning
            PlainLabel {
                id: resetLabel
                anchors.fill: parent
                anchors.margins: 4
                color: Theme.textOnWarning
                text: qsTr("The application is being reset: %1").arg(root.resetReason)
                elide: Text.ElideRight
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            DevicePanel {
                id: devicePanel
                objectName: "devicePanel"
                Layout.fillHeight: true
                Layout.preferredWidth: 260
                visible: tabs.currentIndex === root.tabLive
                dragLayer: root
                onDeviceActivated: live.showDevice(device)
                onMessage: root.showMessage(text, isError)
            }

            StackLayout {
                id: tabs
                objectName: "tabs"
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: root.tabLive

                LiveGrid {
                    id: live
                    objectName: "liveGrid"
                    settings: uiSettings
                    onMessage: root.showMessage(text, isError)
                }
                ArchivePage {
                    id: archive
                    objectName: "archivePage"
                    active: tabs.currentIndex === root.tabArchive
                    settings: uiSettings
                    onMessage: root.showMessage(text, isError)
                }
                JournalPage {
                    id: journal
                    objectName: "journalPage"
                    active: tabs.currentIndex === root.tabJournal
                    onMessage: root.showMessage(text, isError)
                }
                ServersPage {
                    id: servers
                    objectName: "serversPage"
                    onMessage: root.showMessage(text, isError)
                    onServerRemoved: {
                        live.dropServer(id)
                        statusBar.reloadServers()
                    }
                }
                SettingsPage {
                    id: settingsPage
                    objectName: "settingsPage"
                    active: tabs.currentIndex === root.tabSettings
                    settings: uiSettings
                    onRestartRequested: root.restartWindow()
                    onMessage: root.showMessage(text, isError)
                }
            }

            PtzPanel {
                id: ptz
                objectName: "ptzPanel"
                Layout.fillHeight: true
                Layout.preferredWidth: 230
                visible: tabs.currentIndex === root.tabLive && live.selectedIsPtz
                deviceId: live.selectedDeviceId
                serverId: live.selectedServerId
                onMessage: root.showMessage(text, isError)
            }
        }

        StatusBar {
            id: statusBar
            objectName: "statusBar"
            Layout.fillWidth: true
        }
    }

    Notifications {
        id: notifications
        objectName: "notifications"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        anchors.bottomMargin: 32
        width: 360
        // Below the top bar and its controls.
        maxHeight: parent.height - topBar.height - 32 - 24
    }

    Shortcut {
        sequence: "F11"
        context: Qt.ApplicationShortcut
        onActivated: root.setFullScreen(!root.fullScreen)
    }
    Shortcut {
        sequence: "Ctrl+1"
        onActivated: { tabs.currentIndex = root.tabLive; live.setColumns(1) }
    }
    Shortcut {
        sequence: "Ctrl+2"
        onActivated: { tabs.currentIndex = root.tabLive; live.setColumns(2) }
    }
    Shortcut {
        sequence: "Ctrl+3"
        onActivated: { tabs.currentIndex = root.tabLive; live.setColumns(3) }
    }
    Shortcut {
        sequence: "Ctrl+4"
        onActivated: { tabs.currentIndex = root.tabLive; live.setColumns(4) }
    }
    Shortcut {
        sequence: "Ctrl+S"
        onActivated: tabs.currentIndex === root.tabArchive ? archive.snapshot() : live.snapshotSelected()
    }
    Shortcut {
        sequence: "Ctrl+F"
        onActivated: {
            if (tabs.currentIndex === root.tabJournal)
                journal.focusSearch()
            else {
                tabs.currentIndex = root.tabLive
                devicePanel.focusSearch()
            }
        }
    }
    Shortcut {
        sequence: "Space"
        enabled: tabs.currentIndex === root.tabArchive
        onActivated: archive.togglePlay()
    }
    Shortcut {
        sequence: "Ctrl+Right"
        enabled: tabs.currentIndex === root.tabArchive
        onActivated: archive.frameForward()
    }
    Shortcut {
        sequence: "Ctrl+Left"
        enabled: tabs.currentIndex === root.tabArchive
        onActivated: archive.frameBackward()
    }
    Shortcut {
        sequence: "Escape"
        enabled: live.enlargedIndex >= 0 && tabs.currentIndex === root.tabLive
        onActivated: live.enlarge(-1)
    }
}
