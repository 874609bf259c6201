import QtQuick 2.15
// Stand-in for the settings view: reading a key that was never registered
// fails the test, as it stops the real program.
QtObject {
    // Every text a server could send, decorated by the test that asks for it
    // (the context property StubDecoration); plain otherwise.
    function n(text) { return (typeof StubDecoration === "string" ? StubDecoration : "") + text }
    property var values: ({})
    property var failures: []
    function registerParam(type, key, defaultValue, title, description, ignoreRealm) {
        if (!(key in values)) { var v = Object.assign({}, values); v[key] = defaultValue; values = v }
    }
    function getValue(key, realm) {
        if (!(key in values)) { failures = failures.concat([key]); return undefined }
        return values[key]
    }
    function setValue(key, value, realm) {
        if (!(key in values)) failures = failures.concat([key])
        var v = Object.assign({}, values); v[key] = value; values = v
    }
    function showDialog() {}
    function realms() { return ["default_realm", n("Site B")] }
    function currentRealm() { return "default_realm" }
    function createRealm(t) { return false }
    function setRealm(t) { return t === "default_realm" }
    function renameCurrentRealm(t) { return false }
    function getDirPath(title, start) { return "" }
    function fromBase64(v) { return v }
    function toBase64(v) { return v }
}
