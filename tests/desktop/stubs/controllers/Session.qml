import QtQuick 2.15
QtObject {
    property var calls: []
    function open(login, password) { calls = calls.concat([login]) }
}
