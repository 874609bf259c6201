import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15

// The tooltip of the documents' buttons: shown after the shared delay, its
// text plain like every other.
ToolTip {
    id: tip
    delay: Theme.tipDelay
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.Material.toolTextColor
    }
}
