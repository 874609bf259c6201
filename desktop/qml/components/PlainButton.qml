import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15

// A button with a plain-text label and an optional tooltip. The style's own
// label lays its text out as markup, without a QML context: an <img> in a
// preset or command name would be fetched, or crash the program.
Button {
    id: control
    property string tip: ""
    // Names read as their servers write them, not in the style's capitals.
    font.capitalization: Font.MixedCase

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: !control.enabled ? control.Material.hintTextColor
               : control.flat && control.highlighted ? control.Material.accentColor
               : control.highlighted ? control.Material.primaryHighlightedTextColor
               : control.Material.foreground
    }

    PlainToolTip {
        visible: control.hovered && control.tip !== ""
        text: control.tip
    }
}
