#ifndef QMLLOADERRORS_H
#define QMLLOADERRORS_H

#include "video/core/video_global.h"

class QQuickView;

// Logs every error of a document that fails to load into the view, with its
// file and line; call before setSource.
ZYNVIDEO_EXPORT void logQmlLoadErrors(QQuickView *view);

#endif // QMLLOADERRORS_H
