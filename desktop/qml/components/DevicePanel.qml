import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import DeviceTypeView 1.0
import "Util.js" as Util

// Devices of every open server: favourites first, then by computer, with a
// name filter, kind filters and the user commands as buttons.
Rectangle {
    id: panel
    color: Theme.panel

    // Item above everything, where a dragged device is drawn.
    property Item dragLayer: panel
    property bool showCameras: true
    property bool showMicrophones: true
    // Outcome per user command, keyed by server and id (two servers may offer
    // the same command id): "running", "ok" or "failed".
    property var commandResults: ({})
    // Why a failed command failed, by the same keys: the server's reason, or
    // the client's own where the command was never sent.
    property var commandFailures: ({})
    property var commands: []
    // Server id -> title, and whether devices of more than one server are
    // listed: then every section and command names its server.
    property var serverTitles: ({})
    property bool severalServers: false
    // Why a server lists no devices: the first failed server's title and
    // error text, empty while none failed.
    property string serverFailure: ""

    signal deviceActivated(var device)
    signal message(string text, bool isError)

    function focusSearch() {
        filterField.forceActiveFocus()
        filterField.selectAll()
    }

    function viewBits() {
        var bits = 0
        if (showCameras)
            bits |= DeviceTypeView.ViewCamera
        if (showMicrophones)
            bits |= DeviceTypeView.ViewMicrophone
        return bits
    }

    function serverTitle(serverId) {
        var title = serverTitles[serverId]
        return title !== undefined ? title : qsTr("Server %1").arg(serverId)
    }

    // A section or command of one server, with the server's title in front
    // once more than one server is listed.
    function ofServer(serverId, text) {
        return severalServers ? serverTitle(serverId) + " · " + text : text
    }

    function reloadFailure() {
        var servers = ViewControllerConnection.servers()
        for (var s = 0; s < servers.length; ++s) {
            if (Util.serverState(servers[s]) === "error") {
                serverFailure = Util.format(qsTr("The server \"%1\" failed: %2"), Util.oneLine(servers[s].title),
                                            Util.oneLine(ViewControllerConnection.errorString(servers[s].id)))
                return
            }
        }
        serverFailure = ""
    }

    function reloadDevices() {
        serverTitles = Util.serverTitles(ViewControllerConnection.servers())

        var all = ViewControllerDevice.devices("", DeviceTypeView.ViewCamera | DeviceTypeView.ViewMicrophone
                                               | DeviceTypeView.ViewComputer | DeviceTypeView.ViewUserCommand)
        var names = Util.computerNames(all)
        severalServers = Util.serverCount(all) > 1

        var rows = []
        var bits = viewBits()
        var list = bits === 0 ? [] : ViewControllerDevice.devices(filterField.text, bits)
        for (var i = 0; i < list.length; ++i) {
            var d = list[i]
            var fav = ViewControllerFavorites.isFavorite(d.id, d.serverId)
            var section = d.sectionTitle !== undefined ? Util.oneLine(d.sectionTitle) : ""
            var title = ofServer(d.serverId, fav ? qsTr("★ Favourites")
                                                 : (section === "" ? qsTr("Other devices")
                                                                   : Util.computerLabel(names[Util.deviceKey(d.serverId, section)], section)))
            // Favourites first, then each server's computers and its other devices.
            var order = (fav ? "0" : "1") + Util.pad(d.serverId, 10) + (fav ? "" : (section === "" ? "1" : "0") + title)
            var row = Util.deviceEntry(d)
            row.fav = fav
            row.sortKey = order + "\u0001" + row.name.toLowerCase()
            row.groupTitle = title
            rows.push(row)
        }
        rows.sort(function(a, b) { return Util.compare(a.sortKey, b.sortKey) })
        deviceModel.clear()
        for (var r = 0; r < rows.length; ++r)
            deviceModel.append(rows[r])
        commands = ViewControllerDevice.commands()
    }

    function setCommandResult(serverId, id, result, failure) {
        var key = Util.deviceKey(serverId, id)
        var failures = Object.assign({}, commandFailures)
        failures[key] = result === "failed" ? Util.oneLine(failure) : ""
        commandFailures = failures
        var copy = Object.assign({}, commandResults)
        copy[key] = result
        commandResults = copy
    }

    function commandName(serverId, id) {
        for (var i = 0; i < commands.length; ++i) {
            if (commands[i].serverId === serverId && commands[i].id === id)
                return Util.oneLine(commands[i].name)
        }
        return id
    }

    Component.onCompleted: {
        reloadDevices()
        reloadFailure()
    }

    ListModel { id: deviceModel }

    Timer {
        id: filterDelay
        interval: 150
        onTriggered: panel.reloadDevices()
    }

    Connections {
        target: ViewControllerConnection
        function onServerUpdated(id) { panel.reloadFailure() }
    }

    Connections {
        target: ViewControllerDevice
        function onUpdated(id) { panel.reloadDevices() }
        function onServerCommandExecuted(serverId, id, ok) {
            var failure = ok ? "" : ViewControllerDevice.lastFailure(id, serverId)
            panel.setCommandResult(serverId, id, ok ? "ok" : "failed", failure)
            if (!ok)
                panel.message(Util.format(qsTr("The command \"%1\" of the server \"%2\" failed: %3"),
                                          panel.commandName(serverId, id), panel.serverTitle(serverId),
                                          Util.oneLine(failure)), true)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 4
        spacing: Theme.spacing

        TextField {
            id: filterField
            objectName: "deviceFilter"
            Layout.fillWidth: true
            placeholderText: qsTr("Find a device (Ctrl+F)")
            selectByMouse: true
            onTextChanged: filterDelay.restart()
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 2
            PlainCheckBox {
                objectName: "showCameras"
                text: qsTr("Cameras")
                checked: panel.showCameras
                font.pixelSize: Theme.fontSmall
                onToggled: { panel.showCameras = checked; panel.reloadDevices() }
            }
            PlainCheckBox {
                objectName: "showMicrophones"
                text: qsTr("Microphones")
                checked: panel.showMicrophones
                font.pixelSize: Theme.fontSmall
                onToggled: { panel.showMicrophones = checked; panel.reloadDevices() }
            }
        }

        ListView {
            id: deviceList
            objectName: "deviceList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: deviceModel
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            section.property: "groupTitle"
            section.delegate: SectionHeader {
                objectName: "section_" + section
                width: ListView.view.width
                required property string section
                text: section
            }
            delegate: Rectangle {
                id: row
                objectName: "device_" + model.id
                readonly property int serverId: model.serverId
                // Room for the scroll bar, so that it never covers the star.
                width: ListView.view.width - 12
                height: Theme.rowHeight
                color: rowMouse.containsMouse ? Theme.panelAlt : "transparent"

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    // Room for the favourite star on the right.
                    anchors.rightMargin: 28
                    spacing: Theme.spacing
                    PlainLabel {
                        text: model.type === "microphone" ? "♪" : (model.isPtz ? "◉" : "●")
                        color: model.type === "microphone" ? Theme.warning : Theme.accent
                        font.pixelSize: Theme.fontNormal
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: model.name
                        elide: Text.ElideRight
                        color: Theme.text
                        font.pixelSize: Theme.fontNormal
                    }
                }

                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    drag.target: dragProxy
                    onDoubleClicked: panel.deviceActivated(dragProxy.device)
                    onReleased: {
                        if (dragProxy.Drag.active)
                            dragProxy.Drag.drop()
                    }
                }

                PlainToolButton {
                    objectName: "favourite_" + model.id
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: parent.height
                    width: 26
                    text: model.fav ? "★" : "☆"
                    font.pixelSize: Theme.fontNormal
                    Material.foreground: model.fav ? Theme.favourite : Theme.textDim
                    tip: model.fav ? qsTr("Remove from favourites") : qsTr("Add to favourites")
                    onClicked: {
                        // An id that the settings file can't keep as it is (Util.idFault) is not stored.
                        var fault = model.fav ? "" : Util.idFault(model.id, ViewControllerFavorites.maxIdLength)
                        if (fault !== "") {
                            panel.message(fault === "long"
                                          ? Util.format(qsTr("\"%2\" can't be a favourite: its id is longer than %1 characters."),
                                                        ViewControllerFavorites.maxIdLength, Util.oneLine(model.name))
                                          : Util.format(qsTr("\"%1\" can't be a favourite: its id is not valid Unicode text."),
                                                        Util.oneLine(model.name)), true)
                            return
                        }
                        if (model.fav)
                            ViewControllerFavorites.removeFromFavorites(model.id, model.serverId)
                        else
                            ViewControllerFavorites.addToFavorites(model.id, model.serverId)
                        panel.reloadDevices()
                    }
                }

                Rectangle {
                    id: dragProxy
                    // The row's device, for a drop and a double click.
                    readonly property var device: Util.deviceEntry(model)
                    width: dragLabel.implicitWidth + 16
                    height: 24
                    radius: 3
                    color: Theme.selection
                    visible: Drag.active
                    Drag.active: rowMouse.drag.active
                    Drag.keys: ["zyn/device"]
                    Drag.hotSpot.x: 8
                    Drag.hotSpot.y: 12
                    PlainLabel {
                        id: dragLabel
                        anchors.centerIn: parent
                        text: model.name
                        color: Theme.textOnSelection
                    }
                    states: State {
                        when: rowMouse.drag.active
                        ParentChange { target: dragProxy; parent: panel.dragLayer }
                    }
                }
            }

            PlainLabel {
                objectName: "deviceListEmpty"
                anchors.centerIn: parent
                visible: deviceModel.count === 0
                width: parent.width - 16
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.textDim
                text: filterField.text !== "" ? qsTr("No device matches the filter.")
                                              : (panel.serverFailure !== "" ? panel.serverFailure
                                                                            : qsTr("No devices. Open a server on the Servers tab."))
            }
        }

        PlainLabel {
            visible: panel.commands.length > 0
            text: qsTr("User commands")
            font.pixelSize: Theme.fontSmall
            font.bold: true
            color: Theme.textDim
        }

        // At most a quarter of the panel, scrolled beyond: the device list
        // keeps its room however many commands a server offers.
        Flickable {
            id: commandArea
            objectName: "commandArea"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(commandFlow.implicitHeight, Math.floor(panel.height / 4))
            visible: panel.commands.length > 0
            contentWidth: width
            contentHeight: commandFlow.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: commandArea.contentHeight > commandArea.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            Flow {
                id: commandFlow
                width: commandArea.width - (commandArea.contentHeight > commandArea.height ? 12 : 0)
                spacing: Theme.spacing
                Repeater {
                    model: panel.commands
                    delegate: PlainButton {
                        objectName: "command_" + modelData.id
                        width: Math.min(implicitWidth, commandFlow.width)
                        readonly property int serverId: modelData.serverId
                        property string result: panel.commandResults[Util.deviceKey(modelData.serverId, modelData.id)] || ""
                        text: (result === "ok" ? "✓ " : (result === "failed" ? "✗ " : ""))
                              + panel.ofServer(modelData.serverId, Util.oneLine(modelData.name))
                        font.pixelSize: Theme.fontSmall
                        highlighted: result === "running"
                        Material.foreground: result === "failed" ? Theme.error : (result === "ok" ? Theme.ok : Theme.text)
                        property string failure: panel.commandFailures[Util.deviceKey(modelData.serverId, modelData.id)] || ""
                        tip: result === "failed" ? Util.format(qsTr("Failed: %1"), failure)
                                                 : (result === "ok" ? qsTr("Done") : qsTr("Run the command"))
                        onClicked: {
                            if (ViewControllerDevice.executeCommand(modelData.id, modelData.serverId))
                                panel.setCommandResult(modelData.serverId, modelData.id, "running")
                            else {
                                panel.setCommandResult(modelData.serverId, modelData.id, "failed",
                                                       qsTr("its server is not open"))
                                panel.message(qsTr("The command \"%1\" could not be sent: its server is not open.")
                                              .arg(Util.oneLine(modelData.name)), true)
                            }
                        }
                    }
                }
            }
        }
    }
}
