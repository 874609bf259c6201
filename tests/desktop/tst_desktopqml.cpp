// Runs the Qt Quick Test documents in qml/ against the desktop resource
// library: each imports the documents' scripts and components from its
// resources, as the documents themselves do.
#include "desktop/vorlan_mirel_desktop.h"

#include <QtQuickTest>

class DesktopQmlSetup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { Vorlan_mirel_desktop::initResources(); }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_desktopqml, DesktopQmlSetup)
#include "tst_desktopqml.moc"
