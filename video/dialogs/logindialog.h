#ifndef LOGINDIALOG_H
#define LOGINDIALOG_H

#include "video/core/video_global.h"

#include <QDialog>
#include <QString>

namespace Ui {
class LoginDialog;
}

// Login and password fields with Login and Exit buttons, which it reports
// as signals, and a button for the realm settings. Its creator reads the
// fields and opens the session.
class ZYNVIDEO_EXPORT LoginDialog : public QDialog
{
    Q_OBJECT
public:
    LoginDialog(QString login, QString password, QWidget *parent = nullptr);
    ~LoginDialog() override;

    QString login() const;
    QString password() const;

    void lock();
    void unlock();

signals:
    void loginClicked(bool checked);
    void exitClicked(bool checked);

public slots:
    void slotConfiguration(bool checked);

private:
    void setLocked(bool locked);

    Ui::LoginDialog *ui;
};

#endif // LOGINDIALOG_H
