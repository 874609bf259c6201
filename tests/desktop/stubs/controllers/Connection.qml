import QtQuick 2.15
QtObject {
    signal serverOpenned(int id)
    signal serverClosed(int id)
    signal serverError(int id)
    signal serverConnection(int id)
    signal serverUpdated(int id)
    property var list: [{ title: "Simulator", id: 0, uuid: "u-0", state: "active", lastState: "connecting" }]
    function addServer(address, title, user, pw, port, url, client) { return -1 }
    function editServer(id, address, title, user, pw, port, url, client) { return id }
    function removeServer(id) {}
    function openServer(id) {}
    function closeServer(id) {}
    function servers() { return list }
    function server(id) { return id === 0 ? list[0] : undefined }
    function serverByUuid(uuid) { return uuid === "u-0" ? list[0] : undefined }
    function serverData(id) { return id === 0 ? { title: "Simulator", address: "http://127.0.0.1", user: "admin", url: "pelvorn", client: "pelvorn", port: 8080, uuid: "u-0" } : ({}) }
    function isServerActive(id) { return id === 0 }
    function errorString(id) { return "" }
    function errorStringConnection() { return "Server address is empty." }
}
