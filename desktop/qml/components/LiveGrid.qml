import QtQuick 2.15
import QtQuick.Controls 2.15
import ChannelType 1.0
import DeviceTypeView 1.0
import "Util.js" as Util

// The live grid: 1, 2×2, 3×3 or 4×4 tiles. Which device each tile shows and
// the layout are kept per realm and restored at start.
Item {
    id: grid

    property UiSettings settings
    property int columns: 2
    readonly property int maxTiles: 16
    // One entry per tile slot: null or a Util.deviceEntry() with its server's uuid.
    // Only the device's id and its server's uuid are stored: the rest is the
    // server's and comes from its device list.
    property var assignments: []
    property int selectedIndex: 0
    property int enlargedIndex: -1
    // Util.deviceKey of a microphone -> {channelId, serverId, id, name} of
    // the sound channels switched on.
    property var microphones: ({})
    property bool restored: false

    readonly property var selectedDevice: assignments[selectedIndex] || null
    readonly property string selectedDeviceId: selectedDevice ? selectedDevice.id : ""
    readonly property int selectedServerId: selectedDevice ? selectedDevice.serverId : -1
    readonly property bool selectedIsPtz: selectedDevice ? selectedDevice.isPtz === true : false

    signal message(string text, bool isError)

    function slots() {
        var list = assignments.slice(0)
        while (list.length < maxTiles)
            list.push(null)
        return list
    }

    function store() {
        if (!restored || !settings || !settings.ready)
            return
        var saved = []
        for (var i = 0; i < maxTiles; ++i) {
            var a = assignments[i]
            saved.push(a ? { id: a.id, uuid: a.uuid } : null)
        }
        settings.liveTiles = saved
        settings.liveLayout = columns
    }

    function restore() {
        var list = slots()
        if (settings && settings.ready) {
            var n = settings.liveLayout
            columns = (n >= 1 && n <= 4) ? n : 2
            var saved = settings.liveTiles
            for (var i = 0; i < maxTiles && i < saved.length; ++i) {
                var s = saved[i]
                if (!s || !s.id)
                    continue
                if (String(s.id).length > ViewControllerFavorites.maxIdLength) {
                    console.warn("A stored tile's device id is longer than", ViewControllerFavorites.maxIdLength,
                                 "characters: the tile is left empty")
                    continue
                }
                var server = ViewControllerConnection.serverByUuid(s.uuid || "")
                list[i] = entryOf(String(s.id), String(s.uuid || ""), server ? server.id : -1, s)
            }
        }
        assignments = list
        restored = true
    }

    // A tile's entry: the device as its server's list has it, else as an
    // older stored tile held it (with its name), else by its id alone.
    function entryOf(id, uuid, serverId, stored) {
        var d = serverId >= 0 ? ViewControllerDevice.device(id, serverId) : undefined
        var from = d || stored || {}
        var entry = Util.deviceEntry(from)
        entry.id = id
        entry.serverId = serverId
        entry.name = Util.oneLine(from.name || id)
        entry.uuid = uuid
        return entry
    }

    // The names and kinds shown follow the servers' device lists.
    function refreshEntries() {
        var list = slots()
        var changed = false
        for (var i = 0; i < maxTiles; ++i) {
            var a = list[i]
            if (!a)
                continue
            var e = entryOf(a.id, a.uuid, a.serverId, a)
            if (e.name !== a.name || e.computer !== a.computer || e.isPtz !== a.isPtz) {
                list[i] = e
                changed = true
            }
        }
        if (changed)
            assignments = list
    }

    function setColumns(n) {
        columns = Math.max(1, Math.min(4, n))
        if (enlargedIndex >= columns * columns)
            enlargedIndex = -1
        if (selectedIndex >= columns * columns)
            selectedIndex = 0
        store()
    }

    function assign(index, device) {
        // The tile's id goes into the settings file as it is.
        var fault = Util.idFault(device.id, ViewControllerFavorites.maxIdLength)
        if (fault !== "") {
            message(fault === "long"
                    ? Util.format(qsTr("\"%2\" can't be put on a tile: its id is longer than %1 characters."),
                                  ViewControllerFavorites.maxIdLength, Util.oneLine(device.name))
                    : Util.format(qsTr("\"%1\" can't be put on a tile: its id is not valid Unicode text."),
                                  Util.oneLine(device.name)), true)
            return
        }
        var list = slots()
        var server = ViewControllerConnection.server(device.serverId)
        var entry = Util.deviceEntry(device)
        entry.uuid = server ? String(server.uuid) : ""
        // One device, one tile: two providers on one device would split its frames.
        for (var i = 0; i < maxTiles; ++i) {
            if (i !== index && Util.isDevice(list[i], entry.id, entry.serverId))
                list[i] = list[index]
        }
        list[index] = entry
        assignments = list
        selectedIndex = index
        store()
    }

    function clearTile(index) {
        var list = slots()
        list[index] = null
        assignments = list
        if (enlargedIndex === index)
            enlargedIndex = -1
        store()
    }

    // A double-clicked device: a camera goes to the selected tile when it is
    // free, else to the first free tile, else replaces the selected one.
    function showDevice(device) {
        if (device.type === "microphone") {
            setMicrophone(device.id, device.serverId, !microphones[Util.deviceKey(device.serverId, device.id)], device.name)
            return
        }
        var count = columns * columns
        for (var i = 0; i < count; ++i) {
            if (Util.isDevice(assignments[i], device.id, device.serverId)) {
                selectedIndex = i
                return
            }
        }
        var target = selectedIndex < count && !assignments[selectedIndex] ? selectedIndex : -1
        for (var j = 0; target < 0 && j < count; ++j) {
            if (!assignments[j])
                target = j
        }
        assign(target < 0 ? selectedIndex : target, device)
    }

    function enlarge(index) {
        enlargedIndex = (index === enlargedIndex) ? -1 : index
    }

    function snapshotSelected() {
        var tile = tiles.itemAt(selectedIndex)
        if (!tile || !tile.snapshot())
            message(qsTr("No picture to save: select a tile that shows video."), true)
    }

    function microphoneOf(computer, serverId) {
        var mics = ViewControllerDevice.devices("", DeviceTypeView.ViewMicrophone)
        for (var i = 0; i < mics.length; ++i) {
            if (mics[i].computer === computer && mics[i].serverId === serverId)
                return mics[i]
        }
        return null
    }

    function setMicrophone(micId, serverId, on, name) {
        var key = Util.deviceKey(serverId, micId)
        var copy = Object.assign({}, microphones)
        if (on && !copy[key]) {
            var id = ViewControllerChannel.open(micId, ChannelType.TypeMicro, ChannelType.TranslationLive, serverId)
            if (id < 0) {
                message(qsTr("The microphone \"%1\" could not be switched on.").arg(Util.oneLine(name || micId)), true)
                return
            }
            copy[key] = { channelId: id, serverId: serverId, id: micId, name: name || micId }
        } else if (!on && copy[key]) {
            ViewControllerChannel.close(copy[key].channelId, copy[key].serverId)
            delete copy[key]
        }
        microphones = copy
    }

    // A server taken off the list: its tiles and sound go with it.
    function dropServer(serverId) {
        var mics = microphones
        for (var key in mics) {
            if (mics[key].serverId === serverId)
                setMicrophone(mics[key].id, serverId, false)
        }
        var list = slots()
        var changed = false
        for (var i = 0; i < maxTiles; ++i) {
            if (list[i] && list[i].serverId === serverId) {
                list[i] = null
                changed = true
            }
        }
        if (!changed)
            return
        assignments = list
        enlargedIndex = -1
        store()
    }

    Connections {
        target: ViewControllerChannel
        function onChannelOpened(channelId, ok) {
            if (ok)
                return
            for (var key in grid.microphones) {
                var mic = grid.microphones[key]
                if (mic.channelId === channelId) {
                    grid.message(Util.format(qsTr("Sound of \"%1\" failed: %2"), Util.oneLine(mic.name),
                                             ViewControllerChannel.errorString(channelId, mic.serverId)), true)
                    grid.setMicrophone(mic.id, mic.serverId, false)
                    return
                }
            }
        }
    }

    // Rebuilt only when the devices change, not per frame.
    property int deviceRevision: 0
    Connections {
        target: ViewControllerDevice
        function onUpdated(id) {
            grid.deviceRevision++
            grid.refreshEntries()
        }
    }

    Repeater {
        id: tiles
        model: grid.maxTiles
        delegate: VideoTile {
            id: tile
            objectName: "tile" + index
            readonly property var entry: grid.assignments[index] || null
            readonly property int row: Math.floor(index / grid.columns)
            readonly property int col: index % grid.columns
            readonly property bool inLayout: index < grid.columns * grid.columns
            readonly property var microphone: entry && grid.deviceRevision >= 0 ? grid.microphoneOf(entry.computer, entry.serverId) : null

            enlarged: grid.enlargedIndex === index
            visible: inLayout && (grid.enlargedIndex < 0 || enlarged)
            x: enlarged ? 0 : col * grid.width / grid.columns
            y: enlarged ? 0 : row * grid.height / grid.columns
            width: enlarged ? grid.width : grid.width / grid.columns
            height: enlarged ? grid.height : grid.height / grid.columns
            z: enlarged ? 1 : 0

            active: inLayout && entry !== null
            deviceId: entry ? entry.id : ""
            serverId: entry ? entry.serverId : -1
            deviceName: entry ? entry.name : ""
            selected: grid.selectedIndex === index
            hasMicrophone: microphone !== null
            microphoneOn: microphone !== null && grid.microphones[Util.deviceKey(microphone.serverId, microphone.id)] !== undefined

            onSelectRequested: grid.selectedIndex = index
            onEnlargeRequested: grid.enlarge(index)
            onRemoveRequested: grid.clearTile(index)
            onDeviceDropped: {
                if (device.type === "microphone")
                    grid.showDevice(device)
                else
                    grid.assign(index, device)
            }
            onMicrophoneRequested: grid.setMicrophone(microphone.id, microphone.serverId, on, microphone.name)
            onSnapshotTaken: grid.message(text, !ok)
        }
    }
}
