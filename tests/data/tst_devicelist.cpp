// The device list reply, kind words and camera-control words, without a
// server.
#include "video/core/devicecontroller.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

QVariant json(const char *text)
{
    return QJsonDocument::fromJson(text).toVariant();
}

} // namespace

class TestDeviceList : public QObject
{
    Q_OBJECT

private slots:
    void ptz_data();
    void ptz();
    void kind_data();
    void kind();
    void fields();
    void markKeys_data();
    void markKeys();
    void otherShapes();
    void kindWords_data();
    void kindWords();
    void commandWords_data();
    void commandWords();
};

void TestDeviceList::ptz_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("isPtz");
    QTest::newRow("JSON true") << QByteArray("true") << true;
    QTest::newRow("string true") << QByteArray("\"true\"") << true;
    QTest::newRow("other letter case") << QByteArray("\"True\"") << false;
    QTest::newRow("JSON false") << QByteArray("false") << false;
    QTest::newRow("number 1") << QByteArray("1") << false;
    QTest::newRow("null") << QByteArray("null") << false;
    QTest::newRow("missing") << QByteArray() << false;
}

void TestDeviceList::ptz()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, isPtz);
    const QByteArray text = value.isEmpty() ? QByteArray("[{\"ID\":\"cam\"}]")
                                            : "[{\"ID\":\"cam\",\"IsPtz\":" + value + "}]";
    const DeviceList list = DeviceController::parseDeviceList(json(text.constData()));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first()->isPtz(), isPtz);
}

void TestDeviceList::kind_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("type");
    QTest::newRow("camera") << "camera" << int(DeviceTypeCamera);
    QTest::newRow("microphone") << "microphone" << int(DeviceTypeMicrophone);
    QTest::newRow("user_command") << "user_command" << int(DeviceTypeUserCommand);
    QTest::newRow("computer") << "computer" << int(DeviceTypeComputer);
    QTest::newRow("letter case counts") << "Camera" << 0;
    QTest::newRow("unknown") << "door" << 0;
}

void TestDeviceList::kind()
{
    QFETCH(QString, word);
    QFETCH(int, type);
    const QVariantList reply{QVariantMap{{"ID", "d"}, {"Type", word}}};
    QCOMPARE(int(DeviceController::parseDeviceList(reply).first()->type()), type);
}

void TestDeviceList::fields()
{
    const DeviceList list = DeviceController::parseDeviceList(json(R"([
        {"ID": "cam-2", "Computer": "node-1", "Name": "Parking", "Type": "camera", "IsPtz": true,
         "Presets": [{"Key": 1, "Value": "Gate"}, {"Key": "2", "Value": 2}, {}],
         "Traces": [{"Key": 3, "Value": "Perimeter"}]},
        {"ID": 17, "Type": "user_command", "Presets": [{"Key": 4, "Value": "kept"}]}
    ])"));
    QCOMPARE(list.size(), 2);
    const DevicePtr camera = list.at(0);
    QCOMPARE(camera->id(), QStringLiteral("cam-2"));
    QCOMPARE(camera->computer(), QStringLiteral("node-1"));
    QCOMPARE(camera->name(), QStringLiteral("Parking"));
    // A preset without a key is not offered.
    QCOMPARE(camera->presets().size(), 2);
    QCOMPARE(camera->presets().at(0).key, 1);
    QCOMPARE(camera->presets().at(0).value, QStringLiteral("Gate"));
    QCOMPARE(camera->presets().at(1).key, 2);
    QCOMPARE(camera->presets().at(1).value, QStringLiteral("2"));
    QCOMPARE(camera->traces().size(), 1);
    QCOMPARE(camera->traces().at(0).key, 3);
    QCOMPARE(camera->traces().at(0).value, QStringLiteral("Perimeter"));
    // Presets are read whatever the kind.
    QCOMPARE(list.at(1)->id(), QStringLiteral("17"));
    QCOMPARE(list.at(1)->presets().size(), 1);
}

// A key is sent back as the server gave it: one that has no int form is
// left out with a log line, never turned into another number.
void TestDeviceList::markKeys_data()
{
    QTest::addColumn<QByteArray>("key"); // JSON text; empty: no key
    QTest::addColumn<bool>("offered");
    QTest::addColumn<int>("value");
    QTest::newRow("number") << QByteArray("5") << true << 5;
    QTest::newRow("negative") << QByteArray("-3") << true << -3;
    QTest::newRow("zero") << QByteArray("0") << true << 0;
    QTest::newRow("largest int") << QByteArray("2147483647") << true << 2147483647;
    QTest::newRow("smallest int") << QByteArray("-2147483648") << true << int(-2147483647 - 1);
    QTest::newRow("whole number with a point") << QByteArray("7.0") << true << 7;
    QTest::newRow("digits") << QByteArray("\"12\"") << true << 12;
    QTest::newRow("negative digits") << QByteArray("\"-4\"") << true << -4;
    QTest::newRow("beyond int") << QByteArray("99999999999") << false << 0;
    QTest::newRow("just beyond int") << QByteArray("2147483648") << false << 0;
    QTest::newRow("below int") << QByteArray("-2147483649") << false << 0;
    QTest::newRow("exponent") << QByteArray("1e10") << false << 0;
    QTest::newRow("exponent text") << QByteArray("\"1e10\"") << false << 0;
    QTest::newRow("fraction") << QByteArray("2.5") << false << 0;
    QTest::newRow("fraction text") << QByteArray("\"2.5\"") << false << 0;
    QTest::newRow("digits beyond int") << QByteArray("\"99999999999\"") << false << 0;
    QTest::newRow("blank before digits") << QByteArray("\" 5\"") << false << 0;
    QTest::newRow("plus sign") << QByteArray("\"+5\"") << false << 0;
    QTest::newRow("word") << QByteArray("\"x\"") << false << 0;
    QTest::newRow("empty text") << QByteArray("\"\"") << false << 0;
    QTest::newRow("huge") << QByteArray("1e300") << false << 0;
    QTest::newRow("boolean") << QByteArray("true") << false << 0;
    QTest::newRow("null") << QByteArray("null") << false << 0;
    QTest::newRow("list") << QByteArray("[5]") << false << 0;
    QTest::newRow("missing") << QByteArray() << false << 0;
}

void TestDeviceList::markKeys()
{
    QFETCH(QByteArray, key);
    QFETCH(bool, offered);
    QFETCH(int, value);
    const QByteArray mark = key.isEmpty() ? QByteArray("{\"Value\": \"Dock\"}")
                                          : "{\"Key\": " + key + ", \"Value\": \"Dock\"}";
    const QByteArray text = "[{\"ID\": \"cam\", \"Presets\": [" + mark + ", {\"Key\": 9, \"Value\": \"Gate\"}], "
                            "\"Traces\": [" + mark + "]}]";
    if (!offered) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^preset .*\"Dock\" of device .* left out: its key"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^trace .*\"Dock\" of device .* left out: its key"));
    }
    const DeviceList list = DeviceController::parseDeviceList(json(text.constData()));
    QCOMPARE(list.size(), 1);
    const Device::PresetsList presets = list.first()->presets();
    const Device::TracesList traces = list.first()->traces();
    // The other preset stays, in its place.
    QCOMPARE(presets.size(), offered ? 2 : 1);
    QCOMPARE(presets.last().key, 9);
    QCOMPARE(traces.size(), offered ? 1 : 0);
    if (offered) {
        QCOMPARE(presets.first().key, value);
        QCOMPARE(presets.first().value, QStringLiteral("Dock"));
        QCOMPARE(traces.first().key, value);
    }
}

void TestDeviceList::otherShapes()
{
    QVERIFY(DeviceController::parseDeviceList(json("{\"ID\":\"cam\"}")).isEmpty());
    QVERIFY(DeviceController::parseDeviceList(QVariant()).isEmpty());
    const DeviceList list = DeviceController::parseDeviceList(json("[42, \"text\"]"));
    QCOMPARE(list.size(), 2);
    for (const DevicePtr &device : list) {
        QVERIFY(device->id().isEmpty() && device->name().isEmpty() && device->computer().isEmpty());
        QCOMPARE(int(device->type()), 0);
        QVERIFY(!device->isPtz());
        QVERIFY(device->presets().isEmpty() && device->traces().isEmpty());
    }
}

void TestDeviceList::kindWords_data()
{
    QTest::addColumn<int>("types");
    QTest::addColumn<QString>("words");
    QTest::newRow("initial request") << int(DeviceTypeCamera | DeviceTypeMicrophone | DeviceTypeComputer)
                                     << "camera,microphone,computer";
    QTest::newRow("all") << 15 << "camera,microphone,user_command,computer";
    QTest::newRow("commands and computers") << int(DeviceTypeComputer | DeviceTypeUserCommand)
                                            << "user_command,computer";
    QTest::newRow("none") << 0 << "";
    QTest::newRow("unknown bits") << 0xF0 << "";
}

void TestDeviceList::kindWords()
{
    QFETCH(int, types);
    QFETCH(QString, words);
    QCOMPARE(DeviceController::compileDevices(Devices(types)).join(','), words);
}

void TestDeviceList::commandWords_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("word");
    const char *const words[] = {"",       "Left",        "LeftStop",    "Right",     "RightStop",
                                 "Up",     "UpStop",      "Down",        "DownStop",  "ZoomIn",
                                 "ZoomInStop", "ZoomOut", "ZoomOutStop", "ChosePreset", "Trace",
                                 "StopTrace", "OccupyTelemetring", "FreeTelemetring"};
    for (int i = 0; i <= 17; ++i)
        QTest::newRow(qPrintable(QString::number(i))) << i << QString::fromLatin1(words[i]);
    QTest::newRow("18") << 18 << "";
    QTest::newRow("-1") << -1 << "";
}

void TestDeviceList::commandWords()
{
    QFETCH(int, command);
    QFETCH(QString, word);
    QCOMPARE(DeviceController::commandWord(PtzDirectionsType(command)), word);
}

QTEST_GUILESS_MAIN(TestDeviceList)
#include "tst_devicelist.moc"
