import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15

// The tooltip of the documents' buttons: shown after the shared delay, its
// text plain like every other. It leaves Escape to the window: a tooltip
// that took it would swallow the key that brings an enlarged tile back
// while the pointer rests on the tile's button.
ToolTip {
    id: tip
    delay: Theme.tipDelay
    closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnReleaseOutsideParent
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.Material.toolTextColor
    }
}
