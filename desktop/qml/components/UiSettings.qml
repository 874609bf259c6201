import QtQuick 2.15
import Qt.labs.platform 1.1 as Platform
import ViewParamType 1.0
import "Util.js" as Util

// The settings the documents read and write. Every key is registered here
// before it is read (registration keeps a value already stored), with the
// defaults of the components that own them.
QtObject {
    id: settings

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

    // True once every key is registered; nothing may be read before.
    property bool ready: false
    // Bumped after every write, so that bindings reading values refresh.
    property int revision: 0

    function picturesFolder() {
        var url = String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.PicturesLocation))
        return url.indexOf("file://") === 0 ? decodeURIComponent(url.substring(7)) : url
    }

    function register() {
        var c = ViewControllerConfig
        c.registerParam(ViewParamType.String, "Common.Realm", "", "Configuration realm", "", true)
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
        ready = true
    }

    function text(key) {
        return Util.bytesToString(ViewControllerConfig.getValue(key))
    }
    function flag(key) {
        return text(key) === "true"
    }
    function number(key) {
        return Number(ViewControllerConfig.getValue(key))
    }
    function setValue(key, value) {
        ViewControllerConfig.setValue(key, value)
        revision++
    }
    function setFlag(key, on) {
        setValue(key, on ? "true" : "false")
    }
    function json(key, fallback) {
        return Util.parseJson(text(key), fallback)
    }
}
