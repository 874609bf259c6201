#include "video/view/devicetypeviewcontroller.h"

#include "video/core/typedefs_global.h"

#include <QMetaEnum>
#include <QtTest>

// The enumerations as QML reads them by name, and their tie to the core's
// device kinds.
class TestDeviceTypeView : public QObject
{
    Q_OBJECT
private slots:
    void viewMatchesDeviceKinds_data();
    void viewMatchesDeviceKinds();
    void directionsByName_data();
    void directionsByName();
    void devicesViewMapOrdersByKindThenId();
};

void TestDeviceTypeView::viewMatchesDeviceKinds_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("kind");
    QTest::newRow("camera") << QByteArray("ViewCamera") << int(DeviceTypeCamera);
    QTest::newRow("microphone") << QByteArray("ViewMicrophone") << int(DeviceTypeMicrophone);
    QTest::newRow("user command") << QByteArray("ViewUserCommand") << int(DeviceTypeUserCommand);
    QTest::newRow("computer") << QByteArray("ViewComputer") << int(DeviceTypeComputer);
}

void TestDeviceTypeView::viewMatchesDeviceKinds()
{
    QFETCH(QByteArray, name);
    QFETCH(int, kind);
    const QMetaEnum view = QMetaEnum::fromType<DeviceTypeViewController::View>();
    bool ok = false;
    QCOMPARE(view.keyToValue(name.constData(), &ok), kind);
    QVERIFY(ok);
}

void TestDeviceTypeView::directionsByName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("value");
    const char *names[] = {"Left", "LeftStop", "Right", "RightStop", "Up", "UpStop", "Bottom", "BottomStop",
                           "ZoomIn", "ZoomInStop", "ZoomOut", "ZoomOutStop", "Preset", "Trace", "StopTrace"};
    for (int i = 0; i < 15; ++i)
        QTest::newRow(names[i]) << QByteArray(names[i]) << i;
}

void TestDeviceTypeView::directionsByName()
{
    QFETCH(QByteArray, name);
    QFETCH(int, value);
    const QMetaEnum directions = QMetaEnum::fromType<DeviceTypeViewController::PtzDirection>();
    QCOMPARE(directions.keyCount(), 15);
    bool ok = false;
    QCOMPARE(directions.keyToValue(name.constData(), &ok), value);
    QVERIFY(ok);
}

void TestDeviceTypeView::devicesViewMapOrdersByKindThenId()
{
    DeviceTypeViewController::DevicesViewMap map;
    map[DeviceTypeViewController::ViewComputer][QStringLiteral("pc")] = QVariantMap{{"id", "pc"}};
    map[DeviceTypeViewController::ViewCamera][QStringLiteral("b")] = QVariantMap{{"id", "b"}};
    map[DeviceTypeViewController::ViewCamera][QStringLiteral("a")] = QVariantMap{{"id", "a"}};
    QCOMPARE(map.firstKey(), DeviceTypeViewController::ViewCamera);
    QCOMPARE(map.first().keys(), QStringList({"a", "b"}));
    // Copies never share an entry with the original.
    DeviceTypeViewController::DevicesViewMap copy = map;
    copy[DeviceTypeViewController::ViewCamera][QStringLiteral("a")] = QVariantMap{{"id", "changed"}};
    QCOMPARE(map.first().value("a").toMap().value("id").toString(), QStringLiteral("a"));
}

QTEST_GUILESS_MAIN(TestDeviceTypeView)
#include "tst_devicetypeview.moc"
