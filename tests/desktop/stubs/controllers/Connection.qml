import QtQuick 2.15
QtObject {
    // Every text a server could send, decorated by the test that asks for it
    // (the context property StubDecoration); plain otherwise.
    function n(text) { return (typeof StubDecoration === "string" ? StubDecoration : "") + text }
    signal serverOpenned(int id)
    signal serverClosed(int id)
    signal serverError(int id)
    signal serverConnection(int id)
    signal serverUpdated(int id)
    // Set by a test: the first server's session is up but its opening
    // failed after it, for this reason.
    property string initFailure: ""
    property var list: [{ title: n("Simulator"), id: 0, uuid: "u-0", state: "active", lastState: "connecting",
                          initFailed: initFailure !== "" },
                        { title: n("Remote site"), id: 1, uuid: "u-1", state: "error", lastState: "connecting",
                          initFailed: false }]
    function addServer(address, title, user, pw, port, url, client) { return -1 }
    function editServer(id, address, title, user, pw, port, url, client) { return id }
    function removeServer(id) {}
    function openServer(id) {}
    function closeServer(id) {}
    function servers() { return list }
    function server(id) { return id === 0 ? list[0] : undefined }
    function serverByUuid(uuid) { return uuid === "u-0" ? list[0] : undefined }
    function serverData(id) { return id === 0 ? { title: n("Simulator"), address: "http://127.0.0.1", user: n("admin"), url: "pelvorn", client: "pelvorn", port: 8080, uuid: "u-0" } : ({}) }
    function isServerActive(id) { return id === 0 }
    function errorString(id) { return id === 1 ? n("503 Service unavailable") : (initFailure !== "" ? n(initFailure) : "") }
    function errorStringConnection() { return "Server address is empty." }
}
