#ifndef CORE_GLOBAL_H
#define CORE_GLOBAL_H

#include <QtCore/qglobal.h>

#if defined(ZYNCORE_LIBRARY)
#define ZYNCORE_EXPORT Q_DECL_EXPORT
#else
#define ZYNCORE_EXPORT Q_DECL_IMPORT
#endif

#endif // CORE_GLOBAL_H
