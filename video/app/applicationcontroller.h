#ifndef APPLICATIONCONTROLLER_H
#define APPLICATIONCONTROLLER_H

#include "video/core/video_global.h"

#include <QObject>

class Application;

// Drives a user-interface shell: installs the library's translators, loads
// the stored servers, builds the shell and starts the servers, and answers
// the shell's restart, logout and exit requests.
class ZYNVIDEO_EXPORT ApplicationController : public QObject
{
    Q_OBJECT
public:
    ApplicationController(Application *app, QObject *parent = nullptr);

    void init();

public slots:
    void slotRestart();
    void slotLogout();
    void slotExit();
    void slotDestroyed();

    void slotServerOpenned(int id);
    void slotServerClosed(int id);
    void slotServerInited(int id);

    void slotSesionOpened(bool ok);
    void slotLoginClicked(bool checked);
    void slotExitClicked(bool checked);
    void slotAuthNedeed();
    void slotPlatformInited(bool ok);
    void slotWelcomeSuccess();

private:
    void buildUserInterface();

    Application *m_app;
};

#endif // APPLICATIONCONTROLLER_H
