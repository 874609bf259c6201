import QtQuick 2.15
QtObject {
    enum View { ViewCamera = 1, ViewMicrophone = 2, ViewUserCommand = 4, ViewComputer = 8 }
    enum PtzDirection { Left, LeftStop, Right, RightStop, Up, UpStop, Bottom, BottomStop, ZoomIn, ZoomInStop,
                        ZoomOut, ZoomOutStop, Preset, Trace, StopTrace }
}
