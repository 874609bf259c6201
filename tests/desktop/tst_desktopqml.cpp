// Runs the Qt Quick Test documents of qml/ on the desktop resource library's
// documents, loaded from its resources as the window loads them.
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
