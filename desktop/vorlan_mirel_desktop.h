#pragma once

#include <QtGlobal>

#if defined(ZYNDESKTOP_LIBRARY)
#define ZYNDESKTOP_EXPORT Q_DECL_EXPORT
#else
#define ZYNDESKTOP_EXPORT Q_DECL_IMPORT
#endif

namespace Vorlan_mirel_desktop {

// Makes the QML documents, the tray icon and the QML translation resolve
// under ":/app/applications/quor/". Call once before any of them is loaded.
ZYNDESKTOP_EXPORT void initResources();

}
