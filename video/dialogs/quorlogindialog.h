#ifndef QUORLOGINDIALOG_H
#define QUORLOGINDIALOG_H

#include "video/core/video_global.h"

#include <QQuickView>
#include <QString>

class ConfigViewController;
class SessionViewController;
class WelcomeDialog;

// The login window on the login document of the desktop resource library.
// When the document asks to add a server, it steps aside for a welcome
// dialog and comes back when that ends.
class ZYNVIDEO_EXPORT QuorLoginDialog : public QQuickView
{
    Q_OBJECT
public:
    QuorLoginDialog();
    ~QuorLoginDialog() override;

    WelcomeDialog *welcomeDialog() const { return m_welcomeDialog; }

public slots:
    void slotAddServer(QString title);
    void slotWelcomeSuccess();
    void slotWelcomeReject();

private:
    void connectRoot();
    void releaseWelcomeDialog();

    SessionViewController *m_viewControllerS;
    ConfigViewController *m_viewControllerC;
    WelcomeDialog *m_welcomeDialog = nullptr;
};

#endif // QUORLOGINDIALOG_H
