import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15

// A flat tool button with a plain-text label and an optional tooltip.
ToolButton {
    id: control
    property string tip: ""

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: !control.enabled ? control.Material.hintTextColor
               : control.checked || control.highlighted ? control.Material.accent
               : control.Material.foreground
    }

    PlainToolTip {
        visible: control.hovered && control.tip !== ""
        text: control.tip
    }
}
