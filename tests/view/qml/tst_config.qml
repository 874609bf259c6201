import QtQuick 2.15
import QtTest 1.2
import ViewParamType 1.0

TestCase {
    name: "ConfigView"

    function text(bytes) {
        var view = new Uint8Array(bytes)
        var result = ""
        for (var i = 0; i < view.length; ++i)
            result += String.fromCharCode(view[i])
        return result
    }

    function test_typesByName() {
        compare(ViewParamType.String, 0)
        compare(ViewParamType.Numeric, 1)
        compare(ViewParamType.ByteArray, 2)
    }

    function test_numericWithRealmArgumentLeftOut() {
        ViewControllerConfig.registerParam(ViewParamType.Numeric, "Qml.Level", 3, "Level", "")
        compare(ViewControllerConfig.getValue("Qml.Level"), 3)
        ViewControllerConfig.setValue("Qml.Level", "12")
        compare(ViewControllerConfig.getValue("Qml.Level"), 12)
        compare(typeof ViewControllerConfig.getValue("Qml.Level"), "number")
        ViewControllerConfig.setValue("Qml.Level", "twelve")
        compare(ViewControllerConfig.getValue("Qml.Level"), 0)
    }

    function test_registeredForAllRealmsByDefault() {
        ViewControllerConfig.registerParam(ViewParamType.String, "Qml.Shared", "a", "Shared", "")
        ViewControllerConfig.registerParam(ViewParamType.String, "Qml.Own", "a", "Own", "", false)
        var start = ViewControllerConfig.currentRealm()
        ViewControllerConfig.setValue("Qml.Shared", "b")
        ViewControllerConfig.setValue("Qml.Own", "b")
        verify(ViewControllerConfig.createRealm("evening"))
        compare(ViewControllerConfig.getValue("Qml.Shared", "evening"), "b")
        compare(ViewControllerConfig.getValue("Qml.Own", "evening"), "a")
        ViewControllerConfig.setValue("Qml.Own", "c", "evening")
        compare(ViewControllerConfig.getValue("Qml.Own"), "b")
        compare(ViewControllerConfig.currentRealm(), start)
    }

    function test_byteArrays() {
        ViewControllerConfig.registerParam(ViewParamType.ByteArray, "Qml.Blob", "", "Blob", "", false)
        ViewControllerConfig.setValue("Qml.Blob", "[1, 2]")
        compare(text(ViewControllerConfig.getValue("Qml.Blob")), "[1, 2]")
        compare(text(ViewControllerConfig.toBase64("ab")), "YWI=")
        compare(text(ViewControllerConfig.fromBase64(ViewControllerConfig.toBase64("hello"))), "hello")
    }

    function test_realms() {
        var start = ViewControllerConfig.currentRealm()
        verify(ViewControllerConfig.createRealm("night"))
        verify(!ViewControllerConfig.createRealm("night"))
        verify(ViewControllerConfig.realms().indexOf("night") >= 0)
        verify(!ViewControllerConfig.setRealm("nowhere"))
        verify(ViewControllerConfig.setRealm("night"))
        verify(ViewControllerConfig.renameCurrentRealm("late night"))
        compare(ViewControllerConfig.currentRealm(), "late night")
        verify(ViewControllerConfig.realms().indexOf("night") < 0)
        verify(ViewControllerConfig.setRealm(start))
    }

    function test_ownInstance() {
        var made = Qt.createQmlObject("import ViewParamType 1.0; ViewParamType {}", this)
        verify(made !== null)
        compare(made.currentRealm(), ViewControllerConfig.currentRealm())
        made.destroy()
    }
}
