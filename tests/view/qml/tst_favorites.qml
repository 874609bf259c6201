import QtQuick 2.15
import QtTest 1.2

TestCase {
    name: "FavoritesView"

    readonly property string key: "Video.Core.DeviceController.Favorits"

    // The stored list, as the settings view hands its bytes to QML.
    function stored(realm) {
        var value = realm === undefined ? ViewControllerConfig.getValue(key) : ViewControllerConfig.getValue(key, realm)
        var bytes = new Uint8Array(value)
        var text = ""
        for (var i = 0; i < bytes.length; ++i)
            text += String.fromCharCode(bytes[i])
        return text.length ? JSON.parse(text) : []
    }

    function test_addAndRemove() {
        ViewControllerFavorites.addToFavorites("cam-1")
        ViewControllerFavorites.addToFavorites("cam-1")
        ViewControllerFavorites.addToFavorites("Cam-1")
        verify(ViewControllerFavorites.isFavorite("cam-1"))
        verify(!ViewControllerFavorites.isFavorite("cam-2"))
        compare(stored(), ["cam-1", "Cam-1"])
        ViewControllerFavorites.removeFromFavorites("cam-1")
        compare(stored(), ["Cam-1"])
        ViewControllerFavorites.removeFromFavorites("Cam-1")
        compare(stored(), [])
    }

    function test_realmsKeepTheirOwnLists() {
        var first = ViewControllerConfig.currentRealm()
        ViewControllerFavorites.addToFavorites("cam-2")
        verify(ViewControllerConfig.createRealm("second"))
        verify(ViewControllerConfig.setRealm("second"))
        verify(!ViewControllerFavorites.isFavorite("cam-2"))
        ViewControllerFavorites.addToFavorites("cam-3")
        compare(stored("second"), ["cam-3"])
        compare(stored(first), ["cam-2"])
        verify(ViewControllerConfig.setRealm(first))
        verify(ViewControllerFavorites.isFavorite("cam-2"))
        verify(!ViewControllerFavorites.isFavorite("cam-3"))
    }
}
