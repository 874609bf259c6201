import QtQuick 2.15
import QtTest 1.2

TestCase {
    name: "SessionView"

    function test_openGoesToTheConfiguredServer() {
        ViewControllerConfig.setValue("Common.ServerAddress", TestSim.baseUrl)
        ViewControllerConfig.setValue("Common.ServerPort", -1)
        var before = TestSim.requestCount("/VorlanFacade/session")
        ViewControllerSession.open("operator", "op+pass 1")
        tryVerify(function () { return TestSim.requestCount("/VorlanFacade/session") > before }, 10000)
        var query = TestSim.lastQuery("/VorlanFacade/session")
        verify(query.indexOf("user=operator") >= 0, query)
        verify(query.indexOf("url=pelvorn") >= 0, query)
    }
}
