import QtQuick 2.15
Item {
    property string deviceId: ""
    property int serverId: -1
    function updatePixmap() {}
}
