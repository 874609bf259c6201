#ifndef GENERICVIDEOAPPLICATION_H
#define GENERICVIDEOAPPLICATION_H

#include "video/app/application.h"

class MainWindow;

// The widget shell: one MainWindow with a login form, a text area and
// buttons for settings, session and devices.
class ZYNVIDEO_EXPORT GenericVideoApplication : public Application
{
    Q_OBJECT
public:
    GenericVideoApplication();

    MainWindow *mainWindow() const { return m_mw; }

public slots:
    void create() override;
    void init() override;
    void destroy() override;
    void show() override;
    void hide() override;
    void reset(QString reason) override;

private:
    // Lives until the process ends: destroy() releases nothing.
    MainWindow *m_mw = nullptr;
};

#endif // GENERICVIDEOAPPLICATION_H
