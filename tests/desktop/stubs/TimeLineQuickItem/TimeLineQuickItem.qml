import QtQuick 2.15
Item {
    property string deviceId: ""
    property int serverId: -1
    property date windowStart
    property date windowEnd
    // Set by a test to hold the strip without a picture of its window.
    property bool pending: false
    function updatePixmap() {}
}
