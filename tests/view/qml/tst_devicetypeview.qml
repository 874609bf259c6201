import QtQuick 2.15
import QtTest 1.2
import DeviceTypeView 1.0

TestCase {
    name: "DeviceTypeView"

    DeviceTypeView {
        id: made
    }

    function test_viewBitsByName() {
        compare(DeviceTypeView.ViewCamera, 1)
        compare(DeviceTypeView.ViewMicrophone, 2)
        compare(DeviceTypeView.ViewUserCommand, 4)
        compare(DeviceTypeView.ViewComputer, 8)
        compare(DeviceTypeView.ViewCamera | DeviceTypeView.ViewComputer, 9)
    }

    function test_directionsByName_data() {
        return [
            { tag: "Left", value: DeviceTypeView.Left, expected: 0 },
            { tag: "LeftStop", value: DeviceTypeView.LeftStop, expected: 1 },
            { tag: "Right", value: DeviceTypeView.Right, expected: 2 },
            { tag: "RightStop", value: DeviceTypeView.RightStop, expected: 3 },
            { tag: "Up", value: DeviceTypeView.Up, expected: 4 },
            { tag: "UpStop", value: DeviceTypeView.UpStop, expected: 5 },
            { tag: "Bottom", value: DeviceTypeView.Bottom, expected: 6 },
            { tag: "BottomStop", value: DeviceTypeView.BottomStop, expected: 7 },
            { tag: "ZoomIn", value: DeviceTypeView.ZoomIn, expected: 8 },
            { tag: "ZoomInStop", value: DeviceTypeView.ZoomInStop, expected: 9 },
            { tag: "ZoomOut", value: DeviceTypeView.ZoomOut, expected: 10 },
            { tag: "ZoomOutStop", value: DeviceTypeView.ZoomOutStop, expected: 11 },
            { tag: "Preset", value: DeviceTypeView.Preset, expected: 12 },
            { tag: "Trace", value: DeviceTypeView.Trace, expected: 13 },
            { tag: "StopTrace", value: DeviceTypeView.StopTrace, expected: 14 }
        ]
    }

    function test_directionsByName(data) {
        compare(data.value, data.expected)
    }

    function test_instanceMadeByTheEngine() {
        verify(made !== null)
    }
}
