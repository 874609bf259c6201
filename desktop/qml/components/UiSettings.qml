import QtQuick 2.15
import Qt.labs.platform 1.1 as Platform
import ViewParamType 1.0
import "Util.js" as Util

// The settings the documents read and write, as typed properties. Every key
// is registered here before it is read (registration keeps a value already
// stored), with the defaults of the components that own them. Each property
// is read once when the keys are registered and written back when it
// changes; nothing writes these keys behind the window's back but the realm
// dialog, after which reload() reads them again.
QtObject {
    id: settings

    readonly property string keyRealm: "Common.Realm"
    readonly property string keyFullScreenOnMaximize: "Video.Common.FullScreenOnMaximize"
    readonly property string keyRecvDataInTray: "Video.Common.RecvDataInTray"
    readonly property string keyOverAll: "Video.Common.OverAll"
    readonly property string keyShowInTray: "Video.Common.ShowInTray"
    readonly property string keyWarningCategories: "Journal.Warning.Categories"
    readonly property string keySnapshotPath: "Video.Snapshot.Path"
    readonly property string keySnapshotFormat: "Video.Snapshot.Format"
    readonly property string keySnapshotQuality: "Video.Snapshot.Quality"
    readonly property string keyLiveLayout: "Video.Quor.Live.Layout"
    readonly property string keyLiveTiles: "Video.Quor.Live.Tiles"
    readonly property string keyPlayerPos: "View.LastPlayer.Pos"
    readonly property string keyReloadTab: "Video.Quor.Window.ReloadTab"

    // True once every key is registered and read; nothing is written before.
    property bool ready: false
    // True while the values are read: what is read is not written back.
    property bool reading: false

    // Also registered by QuorVideoApplication.
    property bool fullScreenOnMaximize: false
    // Also registered by QuorVideoApplication, which hides into the tray on it.
    property bool recvDataInTray: true
    // Also registered by QuorVideoApplication, which applies it when it makes the window.
    property bool overAll: false
    // Also registered by QuorVideoApplication, which makes its tray icon on it at start.
    property bool showInTray: true
    // Ids of the journal categories that raise a warning; also registered by JournalViewController.
    property var warningCategories: []
    // Also registered by FrameProvider, which saves snapshots there.
    property string snapshotPath: ""
    // Also registered by FrameProvider.
    property string snapshotFormat: "bmp"
    // Also registered by FrameProvider.
    property int snapshotQuality: 90
    // The documents' own: the live grid's columns.
    property int liveLayout: 2
    // The documents' own: the live grid's tiles, null or {id, uuid} (older
    // files also hold the device's name, computer and isPtz).
    property var liveTiles: []
    // Extended ISO local time; also registered by PlaybackViewController and PlaybackController.
    property string playerPos: ""
    // The documents' own: the tab a restarted window opens on, -1 for none.
    property int reloadTab: -1

    function picturesFolder() {
        var url = String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.PicturesLocation))
        return url.indexOf("file://") === 0 ? decodeURIComponent(url.substring(7)) : url
    }

    function register() {
        var c = ViewControllerConfig
        c.registerParam(ViewParamType.String, keyRealm, "", "Configuration realm", "", true)
        c.registerParam(ViewParamType.String, keyFullScreenOnMaximize, "false", "Fullscree on maximize", "", true)
        c.registerParam(ViewParamType.String, keyRecvDataInTray, "true", "Recieve data in tray mode", "", true)
        c.registerParam(ViewParamType.String, keyOverAll, "false", "Over all", "", true)
        c.registerParam(ViewParamType.String, keyShowInTray, "true", "Show in tray", "", true)
        c.registerParam(ViewParamType.ByteArray, keyWarningCategories, "[\n]\n", "Warning event types", "", false)
        c.registerParam(ViewParamType.String, keySnapshotPath, picturesFolder(), "Snapshot path", "Absolute directory path", true)
        c.registerParam(ViewParamType.String, keySnapshotFormat, "bmp", "Snapshot format", "Available values: bmp, jpg, png", true)
        c.registerParam(ViewParamType.Numeric, keySnapshotQuality, 90, "Snapshot quality", "[0..100]", true)
        c.registerParam(ViewParamType.Numeric, keyLiveLayout, 2, "Live grid columns", "1, 2, 3 or 4", false)
        c.registerParam(ViewParamType.String, keyLiveTiles, "[]", "Live grid devices", "JSON list", false)
        c.registerParam(ViewParamType.String, keyPlayerPos, Util.isoLocal(new Date()), "Player start date", "(extended ISO)", false)
        // One value for all realms: a realm switch reloads the window.
        c.registerParam(ViewParamType.Numeric, keyReloadTab, -1, "Tab after a reload", "-1 for none", true)
        reload()
        ready = true
    }

    function text(key) {
        return Util.bytesToString(ViewControllerConfig.getValue(key))
    }
    function list(key) {
        var value = Util.parseJson(text(key), [])
        return Array.isArray(value) ? value : []
    }

    // Reads every value from the store again.
    function reload() {
        reading = true
        fullScreenOnMaximize = text(keyFullScreenOnMaximize) === "true"
        recvDataInTray = text(keyRecvDataInTray) === "true"
        overAll = text(keyOverAll) === "true"
        showInTray = text(keyShowInTray) === "true"
        warningCategories = list(keyWarningCategories).map(function(v) { return String(v) })
        snapshotPath = text(keySnapshotPath)
        snapshotFormat = text(keySnapshotFormat)
        snapshotQuality = Number(ViewControllerConfig.getValue(keySnapshotQuality))
        liveLayout = Number(ViewControllerConfig.getValue(keyLiveLayout))
        liveTiles = list(keyLiveTiles)
        playerPos = text(keyPlayerPos)
        reloadTab = Number(ViewControllerConfig.getValue(keyReloadTab))
        reading = false
    }

    function write(key, value) {
        if (ready && !reading)
            ViewControllerConfig.setValue(key, value)
    }
    function flagText(on) {
        return on ? "true" : "false"
    }

    // The realm is only written here: the shell reads it at the next start.
    function storeRealm(name) {
        ViewControllerConfig.setValue(keyRealm, name)
    }

    onFullScreenOnMaximizeChanged: write(keyFullScreenOnMaximize, flagText(fullScreenOnMaximize))
    onRecvDataInTrayChanged: write(keyRecvDataInTray, flagText(recvDataInTray))
    onOverAllChanged: write(keyOverAll, flagText(overAll))
    onShowInTrayChanged: write(keyShowInTray, flagText(showInTray))
    onWarningCategoriesChanged: write(keyWarningCategories, JSON.stringify(warningCategories, null, 4) + "\n")
    onSnapshotPathChanged: write(keySnapshotPath, snapshotPath)
    onSnapshotFormatChanged: write(keySnapshotFormat, snapshotFormat)
    onSnapshotQualityChanged: write(keySnapshotQuality, snapshotQuality)
    onLiveLayoutChanged: write(keyLiveLayout, liveLayout)
    onLiveTilesChanged: write(keyLiveTiles, JSON.stringify(liveTiles))
    onPlayerPosChanged: write(keyPlayerPos, playerPos)
    onReloadTabChanged: write(keyReloadTab, reloadTab)
}
