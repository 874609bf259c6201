import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import Qt.labs.platform 1.1 as Platform
import "components"
import "components/Util.js" as Util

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

    // The page of the tab shown. The order of the pages in the stack below
    // is the order of the tabs, and each page gives its tab a title.
    readonly property Item currentPage: tabs.itemAt(tabs.currentIndex)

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
    function showPage(page) {
        for (var i = 0; i < tabs.count; ++i) {
            if (tabs.itemAt(i) === page)
                tabs.currentIndex = i
        }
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
        function onServerOpenned(id) {
            ViewControllerJournal.pullNotification(id)
            notifications.serverOpened(id)
        }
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
        // Once more than one server is open, each names its server.
        function onNotifyApplication() {
            if (!root.isShow)
                return
            var list = ViewControllerJournal.newNotifications()
            var servers = ViewControllerConnection.servers()
            var titles = Util.serverTitles(servers)
            var several = servers.filter(function (s) { return s.state === "active" }).length > 1
            for (var i = 0; i < list.length; ++i) {
                var server = several ? (titles[list[i].serverId] || "") + " · " : ""
                notifications.show(server + (list[i].type || "") + " · " + (list[i].time || "") + "\n" + (list[i].text || ""),
                                   "warning")
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopBar {
            id: topBar
            Layout.fillWidth: true
            pages: tabs.children
            currentTab: tabs.currentIndex
            layoutsShown: root.currentPage === live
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
                visible: root.currentPage === live
                dragLayer: root
                onDeviceActivated: live.showDevice(device)
                onMessage: root.showMessage(text, isError)
            }

            StackLayout {
                id: tabs
                objectName: "tabs"
                Layout.fillWidth: true
                Layout.fillHeight: true

                LiveGrid {
                    id: live
                    objectName: "liveGrid"
                    readonly property string title: qsTr("Live")
                    settings: uiSettings
                    onMessage: root.showMessage(text, isError)
                }
                ArchivePage {
                    id: archive
                    objectName: "archivePage"
                    readonly property string title: qsTr("Archive")
                    active: root.currentPage === archive
                    settings: uiSettings
                    onMessage: root.showMessage(text, isError)
                }
                JournalPage {
                    id: journal
                    objectName: "journalPage"
                    readonly property string title: qsTr("Journal")
                    active: root.currentPage === journal
                    onMessage: root.showMessage(text, isError)
                }
                ServersPage {
                    id: servers
                    objectName: "serversPage"
                    readonly property string title: qsTr("Servers")
                    onMessage: root.showMessage(text, isError)
                    onServerFailed: notifications.show(text, "error", serverId)
                    onServerRemoved: {
                        live.dropServer(id)
                        statusBar.reloadServers()
                    }
                }
                SettingsPage {
                    id: settingsPage
                    objectName: "settingsPage"
                    readonly property string title: qsTr("Settings")
                    active: root.currentPage === settingsPage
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
                visible: root.currentPage === live && live.selectedIsPtz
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
        onActivated: { root.showPage(live); live.setColumns(1) }
    }
    Shortcut {
        sequence: "Ctrl+2"
        onActivated: { root.showPage(live); live.setColumns(2) }
    }
    Shortcut {
        sequence: "Ctrl+3"
        onActivated: { root.showPage(live); live.setColumns(3) }
    }
    Shortcut {
        sequence: "Ctrl+4"
        onActivated: { root.showPage(live); live.setColumns(4) }
    }
    Shortcut {
        sequence: "Ctrl+S"
        onActivated: root.currentPage === archive ? archive.snapshot() : live.snapshotSelected()
    }
    Shortcut {
        sequence: "Ctrl+F"
        onActivated: {
            if (root.currentPage === journal)
                journal.focusSearch()
            else {
                root.showPage(live)
                devicePanel.focusSearch()
            }
        }
    }
    Shortcut {
        sequence: "Space"
        enabled: root.currentPage === archive
        onActivated: archive.togglePlay()
    }
    Shortcut {
        sequence: "Ctrl+Right"
        enabled: root.currentPage === archive
        onActivated: archive.frameForward()
    }
    Shortcut {
        sequence: "Ctrl+Left"
        enabled: root.currentPage === archive
        onActivated: archive.frameBackward()
    }
    Shortcut {
        sequence: "Escape"
        enabled: live.enlargedIndex >= 0 && root.currentPage === live
        onActivated: live.enlarge(-1)
    }
    Shortcut {
        sequence: "Escape"
        enabled: archive.tileEnlarged && root.currentPage === archive
        onActivated: archive.showAllTiles()
    }
}
