import QtQuick 2.15
QtObject {
    property var list: []
    function addToFavorites(id) { if (list.indexOf(id) < 0) { var l = list.slice(0); l.push(id); list = l } }
    function removeFromFavorites(id) { list = list.filter(function(x) { return x !== id }) }
    function isFavorite(id) { return list.indexOf(id) >= 0 }
}
