import QtQuick 2.15
import QtQuick.Controls 2.15

// In-window notifications: journal warnings, errors and results, newest at
// the bottom; each goes after a while or on a click, and one that tells of a
// server's failure also when that server opens. Each shows at most a few
// lines and as many of them as fit in maxHeight, so that a long text never
// covers the window's controls.
Column {
    id: area
    spacing: 6

    property real maxHeight: 600
    readonly property int maxLines: 6
    readonly property int maxShown: Math.max(1, Math.min(5, Math.floor(maxHeight / 130)))

    // failedServer: the id of the server whose failure the text tells of;
    // none (-1) when left out.
    function show(text, kind, failedServer) {
        while (messages.count >= maxShown)
            messages.remove(0)
        messages.append({ text: text, kind: kind, shownAt: Date.now(),
                          failedServer: failedServer === undefined ? -1 : failedServer })
    }

    // The server opened: what told of its failure is over.
    function serverOpened(serverId) {
        for (var i = messages.count - 1; i >= 0; --i) {
            if (messages.get(i).failedServer === serverId)
                messages.remove(i)
        }
    }

    ListModel { id: messages }

    Repeater {
        model: messages
        delegate: Rectangle {
            objectName: "notification"
            width: area.width
            height: label.implicitHeight + 16
            radius: 4
            color: model.kind === "error" ? Theme.errorBack : (model.kind === "warning" ? Theme.warningBack : Theme.infoBack)
            border.color: model.kind === "error" ? Theme.error : (model.kind === "warning" ? Theme.warning : Theme.selection)
            PlainLabel {
                id: label
                objectName: "notificationText"
                anchors.fill: parent
                anchors.margins: 8
                text: model.text
                wrapMode: Text.Wrap
                maximumLineCount: area.maxLines
                elide: Text.ElideRight
                color: Theme.text
            }
            MouseArea {
                anchors.fill: parent
                onClicked: messages.remove(index)
            }
            Timer {
                interval: model.kind === "error" ? 12000 : 6000
                running: true
                onTriggered: messages.remove(index)
            }
        }
    }
}
