#ifndef WELCOMEDIALOG_H
#define WELCOMEDIALOG_H

#include "video/core/video_global.h"

#include <QQuickView>
#include <QString>

class ConfigViewController;

// Stores the title, address and port of a first server into a settings
// realm: a new realm named after the server title, or the given one.
class ZYNVIDEO_EXPORT WelcomeDialog : public QQuickView
{
    Q_OBJECT
public:
    explicit WelcomeDialog(QString realm);
    ~WelcomeDialog() override;

signals:
    void welcomeSuccess();
    void welcomeReject();

public slots:
    void slotAddServer();

private:
    void storeServer(const QString &realm, const QString &title, QQuickItem *root);

    ConfigViewController *m_viewControllerC;
    QString m_realm;
};

#endif // WELCOMEDIALOG_H
