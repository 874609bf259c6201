import QtQuick 2.15

Rectangle {
    id: root
    width: 420
    height: 300
    color: "#15181c"

    signal addServer(string title)
}
