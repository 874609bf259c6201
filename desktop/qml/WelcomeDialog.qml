import QtQuick 2.15

Rectangle {
    id: root
    width: 420
    height: 360
    color: "#15181c"

    signal addServer()
    signal reject()

    property string realm: ""
    property string serverTitle: ""
    property string serverAddress: ""
    property int serverPort: 8080
    property string serverLogin: ""
}
