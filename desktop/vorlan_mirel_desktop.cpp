#include "vorlan_mirel_desktop.h"

#include <QtCore/qresource.h>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initDesktopResources()
{
    Q_INIT_RESOURCE(desktop);
    Q_INIT_RESOURCE(ZynVorlanMirelDesktop_translations);
}

namespace Vorlan_mirel_desktop {

void initResources()
{
    initDesktopResources();
}

}
