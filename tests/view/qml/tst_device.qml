import QtQuick 2.15
import QtTest 1.2
import DeviceTypeView 1.0

TestCase {
    name: "DeviceView"

    SignalSpy {
        id: commandDone
        target: ViewControllerDevice
        signalName: "deviceCommandExecuted"
    }
    SignalSpy {
        id: held
        target: ViewControllerDevice
        signalName: "deviceHeld"
    }
    SignalSpy {
        id: released
        target: ViewControllerDevice
        signalName: "deviceReleased"
    }
    SignalSpy {
        id: executed
        target: ViewControllerDevice
        signalName: "commandExecuted"
    }

    function ids(entries) {
        return entries.map(function (entry) { return entry.id })
    }

    function test_listWithArgumentsLeftOut() {
        compare(ids(ViewControllerDevice.devices()), ["cam-1", "cam-2", "cam-3", "cam-4", "mic-1", "mic-2"])
        compare(ids(ViewControllerDevice.devices("")), ["cam-1", "cam-2", "cam-3", "cam-4", "mic-1", "mic-2"])
    }

    function test_viewBitsAndNameFilter() {
        compare(ids(ViewControllerDevice.devices("", DeviceTypeView.ViewComputer | DeviceTypeView.ViewUserCommand)),
                ["node-1", "node-2", "cmd-1", "cmd-2"])
        compare(ids(ViewControllerDevice.devices("ENTRANCE", DeviceTypeView.ViewCamera)), ["cam-1"])
        compare(ids(ViewControllerDevice.devices("house", 0)), ["cam-3", "mic-2"])
    }

    function test_entryKeys() {
        var entry = ViewControllerDevice.devices("Parking", DeviceTypeView.ViewCamera)[0]
        compare(entry.id, "cam-2")
        compare(entry.serverId, TestSim.serverId)
        compare(entry.type, "camera")
        compare(entry.computer, "node-1")
        compare(entry.srcType, "live")
        compare(entry.checked, false)
        compare(entry.isActive, false)
        compare(entry.isPtz, true)
        compare(entry.sectionTitle, "node-1")
        compare(entry.fav, "node-1")
        compare(entry.presets.length, 2)
        compare(entry.presets[1].key, 2)
        compare(entry.presets[1].value, "Barrier")
        compare(entry.traces[0].value, "Perimeter")
        verify(ViewControllerDevice.devices("Entrance", DeviceTypeView.ViewCamera)[0].presets === undefined)
    }

    function test_singleEntries() {
        compare(ViewControllerDevice.device("cmd-1").type, "user_command")
        compare(ViewControllerDevice.device("cam-3", TestSim.serverId).name, "Warehouse")
        verify(ViewControllerDevice.device("nothing") === undefined)
        verify(ViewControllerDevice.device("cam-3", 4242) === undefined)
    }

    function test_commands() {
        var commands = ViewControllerDevice.commands()
        compare(ids(commands), ["cmd-1", "cmd-2"])
        compare(commands[0].name, "Open gate")
        compare(commands[0].server, "node-1")
        compare(commands[0].serverId, TestSim.serverId)
        executed.clear()
        verify(ViewControllerDevice.executeCommand("cmd-2", TestSim.serverId))
        executed.wait(10000)
        compare(executed.signalArguments[0][0], "cmd-2")
        compare(executed.signalArguments[0][1], true)
    }

    function test_directionWithParamLeftOut() {
        commandDone.clear()
        verify(ViewControllerDevice.executeDeviceCommand("cam-2", DeviceTypeView.Bottom))
        commandDone.wait(10000)
        compare(commandDone.signalArguments[0][0], "cam-2")
        compare(commandDone.signalArguments[0][1], 7)
        compare(commandDone.signalArguments[0][2], true)
        compare(TestSim.lastQuery("/VorlanFacade/camera/cam-2"), "command=Down")
    }

    function test_presetWithParam() {
        commandDone.clear()
        verify(ViewControllerDevice.executeDeviceCommand("cam-4", DeviceTypeView.Preset, 3))
        commandDone.wait(10000)
        compare(TestSim.lastQuery("/VorlanFacade/camera/cam-4"), "command=ChosePreset&param=3")
    }

    function test_unknownDirectionSendsNothing() {
        var before = TestSim.requestCount("/VorlanFacade/camera/cam-2")
        verify(!ViewControllerDevice.executeDeviceCommand("cam-2", 15))
        verify(!ViewControllerDevice.executeDeviceCommand("cam-1", DeviceTypeView.Left))
        compare(TestSim.requestCount("/VorlanFacade/camera/cam-2"), before)
    }

    function test_holdAndRelease() {
        held.clear()
        released.clear()
        verify(ViewControllerDevice.hold("cam-4"))
        held.wait(10000)
        compare(held.signalArguments[0][0], "cam-4")
        compare(held.signalArguments[0][1], true)
        verify(ViewControllerDevice.isDeviceHeld("cam-4", TestSim.serverId))
        verify(!ViewControllerDevice.isInTrace("cam-4", TestSim.serverId))
        verify(ViewControllerDevice.release("cam-4"))
        released.wait(10000)
        compare(released.signalArguments[0][1], true)
        verify(!ViewControllerDevice.isDeviceHeld("cam-4", TestSim.serverId))
    }

    function test_ignoredSections() {
        ViewControllerDevice.ignoreSections(true)
        var entry = ViewControllerDevice.devices()[0]
        compare(entry.sectionTitle, "Devices")
        compare(entry.fav, "Devices")
        ViewControllerDevice.ignoreSections(false)
        compare(ViewControllerDevice.devices()[0].sectionTitle, "node-1")
    }
}
