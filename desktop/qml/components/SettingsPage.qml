import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import "Util.js" as Util

// Realms, snapshots, warnings and window behaviour.
Rectangle {
    id: page
    color: Theme.window

    property bool active: false
    property UiSettings settings
    property var realms: []
    property string currentRealm: ""
    property var categories: []

    signal restartRequested()
    signal message(string text, bool isError)

    function reloadRealms() {
        realms = ViewControllerConfig.realms()
        currentRealm = ViewControllerConfig.currentRealm()
    }

    // The categories of every open server, each once, in the order of their
    // numbers as the journal lists them.
    function reloadCategories() {
        var all = {}
        var list = []
        var servers = ViewControllerConnection.servers()
        for (var i = 0; i < servers.length; ++i) {
            var cats = ViewControllerJournal.caterogies(servers[i].id)
            for (var j = 0; j < cats.length; ++j) {
                if (!all[cats[j].id]) {
                    all[cats[j].id] = true
                    list.push(cats[j])
                }
            }
        }
        categories = Util.categoriesByNumber(list)
    }

    // A category's id goes into the settings file as it is: one that the
    // file can't keep is not chosen, and the operator is told why.
    function canWarn(category) {
        var fault = Util.idFault(category.id, ViewControllerFavorites.maxIdLength)
        if (fault === "")
            return true
        message(fault === "long"
                ? Util.format(qsTr("The category \"%2\" can't raise warnings: its id is longer than %1 characters."),
                              ViewControllerFavorites.maxIdLength, Util.oneLine(category.name))
                : Util.format(qsTr("The category \"%1\" can't raise warnings: its id is not valid Unicode text."),
                              Util.oneLine(category.name)), true)
        return false
    }

    function setWarning(id, on) {
        var list = settings.warningCategories.filter(function(v) { return v !== id })
        if (on)
            list.push(id)
        settings.warningCategories = list
    }

    function switchRealm(name) {
        if (name === currentRealm)
            return
        if (ViewControllerConfig.setRealm(name) !== true) {
            message(qsTr("The realm \"%1\" could not be selected.").arg(name), true)
            return
        }
        settings.storeRealm(name)
        // Favourites and the live layout belong to the realm: reload the interface.
        restartRequested()
    }

    onActiveChanged: {
        if (!active)
            return
        reloadRealms()
        reloadCategories()
    }

    ScrollView {
        anchors.fill: parent
        anchors.margins: 8
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 10

            GroupBox {
                title: qsTr("Realm")
                Layout.fillWidth: true
                GridLayout {
                    anchors.fill: parent
                    columns: 3
                    PlainLabel { text: qsTr("Current realm") }
                    PlainComboBox {
                        objectName: "realmBox"
                        Layout.fillWidth: true
                        model: page.realms
                        currentIndex: page.realms.indexOf(page.currentRealm)
                        onActivated: page.switchRealm(page.realms[index])
                    }
                    PlainButton {
                        objectName: "realmDialogButton"
                        text: qsTr("Realm settings…")
                        onClicked: { ViewControllerConfig.showDialog(); page.settings.reload(); page.reloadRealms() }
                    }
                    PlainLabel { text: qsTr("New realm") }
                    TextField { id: newRealm; objectName: "newRealmField"; Layout.fillWidth: true; selectByMouse: true }
                    PlainButton {
                        objectName: "createRealmButton"
                        text: qsTr("Create")
                        onClicked: {
                            if (ViewControllerConfig.createRealm(newRealm.text.trim()) !== true)
                                page.message(qsTr("The realm \"%1\" was not created: the name is empty or taken.").arg(newRealm.text), true)
                            else
                                newRealm.text = ""
                            page.reloadRealms()
                        }
                    }
                    PlainLabel { text: qsTr("Rename current") }
                    TextField { id: renameRealm; objectName: "renameRealmField"; Layout.fillWidth: true; selectByMouse: true; placeholderText: qsTr("new name") }
                    PlainButton {
                        objectName: "renameRealmButton"
                        text: qsTr("Rename")
                        onClicked: {
                            var name = renameRealm.text.trim()
                            if (ViewControllerConfig.renameCurrentRealm(name) !== true)
                                page.message(qsTr("The realm was not renamed: the name \"%1\" is empty or taken.").arg(name), true)
                            else {
                                page.settings.storeRealm(name)
                                renameRealm.text = ""
                            }
                            page.reloadRealms()
                        }
                    }
                }
            }

            GroupBox {
                title: qsTr("Snapshots")
                Layout.fillWidth: true
                GridLayout {
                    anchors.fill: parent
                    columns: 3
                    PlainLabel { text: qsTr("Folder") }
                    TextField {
                        id: snapshotPath
                        objectName: "snapshotPathField"
                        Layout.fillWidth: true
                        selectByMouse: true
                        text: page.settings.snapshotPath
                        onEditingFinished: page.settings.snapshotPath = text
                    }
                    PlainButton {
                        objectName: "snapshotBrowse"
                        text: qsTr("Browse…")
                        onClicked: {
                            var dir = Util.bytesToString(ViewControllerConfig.getDirPath(qsTr("Snapshot folder"), snapshotPath.text))
                            if (dir !== "")
                                page.settings.snapshotPath = dir
                        }
                    }
                    PlainLabel { text: qsTr("Format") }
                    PlainComboBox {
                        objectName: "snapshotFormat"
                        model: ["bmp", "jpg", "png"]
                        currentIndex: Math.max(0, model.indexOf(page.settings.snapshotFormat))
                        onActivated: page.settings.snapshotFormat = model[index]
                    }
                    Item { width: 1 }
                    PlainLabel { text: qsTr("Quality") }
                    SpinBox {
                        objectName: "snapshotQuality"
                        from: 0
                        to: 100
                        editable: true
                        value: page.settings.snapshotQuality
                        onValueModified: page.settings.snapshotQuality = value
                    }
                    Item { width: 1 }
                }
            }

            GroupBox {
                title: qsTr("Warnings")
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.fill: parent
                    PlainLabel {
                        text: page.categories.length > 0 ? qsTr("Journal events of these categories raise a notification:")
                                                         : qsTr("Open a server to choose the warning categories.")
                        color: Theme.textDim
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: Theme.spacing
                        Repeater {
                            model: page.categories
                            delegate: PlainCheckBox {
                                objectName: "warning_" + modelData.id
                                text: Util.oneLine(modelData.name)
                                checked: page.settings.warningCategories.indexOf(String(modelData.id)) >= 0
                                onToggled: {
                                    if (checked && !page.canWarn(modelData))
                                        toggle()
                                    else
                                        page.setWarning(String(modelData.id), checked)
                                }
                            }
                        }
                    }
                }
            }

            GroupBox {
                title: qsTr("Window")
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.fill: parent
                    PlainCheckBox {
                        objectName: "showInTray"
                        text: qsTr("Show an icon in the tray (from the next start)")
                        checked: page.settings.showInTray
                        onToggled: page.settings.showInTray = checked
                    }
                    PlainCheckBox {
                        objectName: "hideToTray"
                        text: qsTr("Closing the window hides it in the tray and keeps receiving")
                        checked: page.settings.recvDataInTray
                        onToggled: page.settings.recvDataInTray = checked
                    }
                    PlainCheckBox {
                        objectName: "stayOnTop"
                        text: qsTr("Stay on top of other windows")
                        checked: page.settings.overAll
                        onToggled: page.settings.overAll = checked
                    }
                    PlainCheckBox {
                        objectName: "fullScreenOnMaximize"
                        text: qsTr("Full screen when the window is maximised")
                        checked: page.settings.fullScreenOnMaximize
                        onToggled: page.settings.fullScreenOnMaximize = checked
                    }
                }
            }
        }
    }
}
