import QtQuick 2.15
import QtQuick.Controls 2.15

// A label whose text is shown as it is. Names, events and error texts come
// from servers, files and the operator: read as markup they could draw, fetch
// or crash (an <img> in a camera name), so no text here is ever markup.
Label {
    textFormat: Text.PlainText
}
