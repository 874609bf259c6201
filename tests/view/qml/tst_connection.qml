import QtQuick 2.15
import QtTest 1.2

TestCase {
    name: "ConnectionView"

    property var relayed: []

    Connections {
        target: ViewControllerConnection
        function onServerConnection(id) { relayed.push("connection:" + id) }
        function onServerOpenned(id) { relayed.push("openned:" + id) }
        function onServerClosed(id) { relayed.push("closed:" + id) }
        function onServerError(id) { relayed.push("error:" + id) }
        function onServerUpdated(id) { relayed.push("updated:" + id) }
    }

    function test_addWithFiveArguments() {
        var id = ViewControllerConnection.addServer(TestSim.baseUrl, "From QML", "admin", "admin-pass", -1)
        verify(id >= 0)
        var data = ViewControllerConnection.serverData(id)
        compare(data.url, "pelvorn")
        compare(data.client, "pelvorn")
        compare(data.title, "From QML")
        compare(data.user, "admin")
        verify(data.pw === undefined)
        verify(!("pw" in data))
        var entry = ViewControllerConnection.server(id)
        compare(entry.state, "inactive")
        compare(entry.title, "From QML")
        compare(ViewControllerConnection.serverByUuid(entry.uuid).id, id)
        ViewControllerConnection.removeServer(id)
        verify(ViewControllerConnection.server(id) === undefined)
    }

    function test_refusedAddress() {
        compare(ViewControllerConnection.addServer("", "Nothing", "admin", "admin-pass", 1), -1)
        compare(ViewControllerConnection.errorStringConnection(), "Server address is empty.")
    }

    function test_editUnknownServer() {
        compare(ViewControllerConnection.editServer(42, TestSim.baseUrl, "Edited", "admin", "admin-pass", -1), 42)
        compare(ViewControllerConnection.errorString(42), "")
        verify(!ViewControllerConnection.isServerActive(42))
        compare(Object.keys(ViewControllerConnection.serverData(42)).length, 0)
    }

    function test_openedServerAndRelays() {
        var open = ViewControllerConnection.server(TestSim.serverId)
        compare(open.state, "active")
        verify(ViewControllerConnection.isServerActive(TestSim.serverId))
        var listed = ViewControllerConnection.servers()
        compare(listed[0].id, TestSim.serverId)

        var id = ViewControllerConnection.addServer(TestSim.baseUrl, "Second", "admin", "admin-pass", -1)
        relayed = []
        ViewControllerConnection.openServer(id)
        tryVerify(function () { return relayed.indexOf("openned:" + id) >= 0 }, 10000)
        var mine = relayed.filter(function (e) { return e.endsWith(":" + id) })
        compare(mine, ["connection:" + id, "updated:" + id, "openned:" + id, "updated:" + id])
        compare(ViewControllerConnection.server(id).state, "active")
        compare(ViewControllerConnection.server(id).lastState, "inactive")
        ViewControllerConnection.closeServer(id)
        tryVerify(function () { return relayed.indexOf("closed:" + id) >= 0 }, 10000)
        compare(ViewControllerConnection.server(id).state, "inactive")
    }
}
