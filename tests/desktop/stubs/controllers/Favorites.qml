import QtQuick 2.15
// Stand-in for the favourites: a bare id counts on every server; with a
// server id the favourite is that server's ("u-<id>/" + device id here).
QtObject {
    property var list: []
    readonly property int maxIdLength: 1024
    function key(id, serverId) { return serverId === undefined ? id : "u-" + serverId + "/" + id }
    function addToFavorites(id, serverId) { if (!isFavorite(id, serverId)) { var l = list.slice(0); l.push(key(id, serverId)); list = l } }
    function removeFromFavorites(id, serverId) { list = list.filter(function(x) { return x !== id && x !== key(id, serverId) }) }
    function isFavorite(id, serverId) { return list.indexOf(id) >= 0 || list.indexOf(key(id, serverId)) >= 0 }
}
