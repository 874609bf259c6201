#include "logindialog.h"

#include "ui_logindialog.h"

#include "core/widgets/configurationrealmdialog.h"

LoginDialog::LoginDialog(QString login, QString password, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::LoginDialog)
{
    ui->setupUi(this);
    connect(ui->pbLogin, &QPushButton::clicked, this, &LoginDialog::loginClicked);
    connect(ui->pbExit, &QPushButton::clicked, this, &LoginDialog::exitClicked);
    connect(ui->tbConfig, &QToolButton::clicked, this, &LoginDialog::slotConfiguration);
    ui->leLogin->setText(login);
    ui->lePassword->setText(password);
}

LoginDialog::~LoginDialog()
{
    delete ui;
}

QString LoginDialog::login() const
{
    return ui->leLogin->text();
}

QString LoginDialog::password() const
{
    return ui->lePassword->text();
}

void LoginDialog::lock()
{
    setLocked(true);
}

void LoginDialog::unlock()
{
    setLocked(false);
}

void LoginDialog::setLocked(bool locked)
{
    ui->leLogin->setEnabled(!locked);
    ui->lePassword->setEnabled(!locked);
    ui->pbLogin->setEnabled(!locked);
}

void LoginDialog::slotConfiguration(bool checked)
{
    Q_UNUSED(checked)
    ConfigurationRealmDialog::getConfiguration();
}
