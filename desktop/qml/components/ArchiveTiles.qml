import QtQuick 2.15
import ChannelType 1.0
import "Util.js" as Util

// The archive's video tiles: four fixed slots, laid out in the order of
// their slots. A tile's stream stays open while the other slots change.
Item {
    id: area

    // The archived sources the slots are taken from.
    property var sources: []
    // The tiles may stream: the page is shown and the player is on.
    property bool active: false
    readonly property int maxTiles: 4
    // Each slot null or {id, serverId}.
    property var slots: [null, null, null, null]
    // The tiles of slots whose source is listed: until the sources of a start
    // are listed, or when a slot's source is gone, its tile waits.
    readonly property var shownSlots: slots.map(function(s) { return s !== null && source(s) !== null })
    readonly property int shownCount: shownSlots.filter(function(shown) { return shown }).length
    // Whether the operator chose the tiles; until then the first cameras fill them.
    property bool tilesChosen: false
    property int selectedTile: 0
    // The slot of the tile enlarged over the whole area, -1 for none: its
    // button or a double click enlarges a tile, and again (or Esc) brings
    // the others back. The streams stay as they are.
    property int enlargedIndex: -1
    readonly property bool enlarging: enlargedIndex >= 0 && shownSlots[enlargedIndex] === true
    readonly property int columns: shownCount > 1 ? 2 : 1
    readonly property int rows: shownCount > 2 ? 2 : 1

    signal message(string text, bool isError)

    function source(slot) {
        if (!slot)
            return null
        for (var i = 0; i < sources.length; ++i) {
            if (Util.isDevice(sources[i], slot.id, slot.serverId))
                return sources[i]
        }
        return null
    }

    // Slots of sources that are gone are freed; before the operator chose,
    // empty slots take the first cameras.
    function keepSlots() {
        var list = slots.slice(0)
        var changed = false
        for (var i = 0; i < maxTiles; ++i) {
            if (list[i] && !source(list[i])) {
                list[i] = null
                changed = true
            }
        }
        for (var j = 0; !tilesChosen && j < sources.length && list.indexOf(null) >= 0; ++j) {
            var row = sources[j]
            if (row.type === "camera" && Util.idFault(row.id, ViewControllerFavorites.maxIdLength) === ""
                    && Util.indexOfDevice(list, row.id, row.serverId) < 0) {
                list[list.indexOf(null)] = { id: row.id, serverId: row.serverId }
                changed = true
            }
        }
        if (changed)
            setSlots(list)
    }

    // A slot that empties takes its enlargement with it.
    function setSlots(list) {
        slots = list
        if (enlargedIndex >= 0 && !list[enlargedIndex])
            enlargedIndex = -1
    }

    function enlarge(index) {
        enlargedIndex = index === enlargedIndex ? -1 : index
    }

    // Why a source can't go on a tile, or "" when it can: the id goes on
    // every replay request of the tile's stream, and live tiles and
    // favourites take the same bound.
    function refusal(id, serverId) {
        var fault = Util.idFault(id, ViewControllerFavorites.maxIdLength)
        if (fault === "")
            return ""
        var row = source({ id: id, serverId: serverId })
        var name = row ? row.name : ""
        return fault === "long"
                ? Util.format(qsTr("\"%2\" can't be put on an archive tile: its id is longer than %1 characters."),
                              ViewControllerFavorites.maxIdLength, name)
                : Util.format(qsTr("\"%1\" can't be put on an archive tile: its id is not valid Unicode text."), name)
    }

    function toggleShown(id, serverId) {
        tilesChosen = true
        var list = slots.slice(0)
        var at = Util.indexOfDevice(list, id, serverId)
        var refused = at < 0 ? refusal(id, serverId) : ""
        if (at >= 0)
            list[at] = null
        else if (refused !== "")
            message(refused, true)
        else if (list.indexOf(null) >= 0)
            list[list.indexOf(null)] = { id: id, serverId: serverId }
        else
            message(qsTr("At most four archive tiles: hide one first."), true)
        setSlots(list)
    }

    function snapshot() {
        var tile = tiles.itemAt(selectedTile)
        if (!tile || !tile.snapshot())
            message(qsTr("No picture to save: select an archive tile that shows video."), true)
    }

    function reopenFailedTiles() {
        for (var i = 0; i < maxTiles; ++i) {
            var tile = tiles.itemAt(i)
            if (tile && tile.status === "error")
                tile.reopen()
        }
    }

    Repeater {
        id: tiles
        model: area.maxTiles
        delegate: VideoTile {
            objectName: "archiveTile" + index
            readonly property var slot: area.slots[index]
            readonly property var src: area.source(slot)
            readonly property int rank: area.shownSlots.slice(0, index).filter(function(shown) { return shown }).length
            enlarged: area.enlarging && area.enlargedIndex === index
            visible: src !== null && (!area.enlarging || enlarged)
            x: enlarged ? 0 : (rank % area.columns) * area.width / area.columns
            y: enlarged ? 0 : Math.floor(rank / area.columns) * area.height / area.rows
            width: enlarged ? area.width : area.width / area.columns
            height: enlarged ? area.height : area.height / area.rows
            z: enlarged ? 1 : 0
            translation: ChannelType.TranslationArchive
            active: area.active && src !== null
            deviceId: slot ? slot.id : ""
            serverId: slot ? slot.serverId : -1
            deviceName: src ? src.name : ""
            selected: area.selectedTile === index
            onSelectRequested: area.selectedTile = index
            onRemoveRequested: area.toggleShown(slot.id, slot.serverId)
            onEnlargeRequested: area.enlarge(index)
            onSnapshotTaken: area.message(text, !ok)
        }
    }

    PlainLabel {
        anchors.centerIn: parent
        visible: area.shownCount === 0
        color: Theme.textDim
        text: qsTr("Tick cameras in the source list to watch their archive.")
    }
}
