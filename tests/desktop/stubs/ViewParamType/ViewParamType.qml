import QtQuick 2.15
QtObject {
    enum ViewParamType { String, Numeric, ByteArray }
}
