import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import "Util.js" as Util

// A combo box whose entries are plain text (computer and realm names).
// The box itself shows its text in a text input, which is always plain.
ComboBox {
    id: control
    delegate: ItemDelegate {
        width: parent ? parent.width : implicitWidth
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
        contentItem: Text {
            text: Util.oneLine(control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole]
                                                                                   : model[control.textRole])
                                                : modelData)
            textFormat: Text.PlainText
            font: control.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: control.currentIndex === index ? control.Material.accentColor : control.Material.foreground
        }
    }
}
