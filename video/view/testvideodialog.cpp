#include "testvideodialog.h"

#include "ui_testvideodialog.h"

TestVideoDialog::TestVideoDialog(QString deviceId, QWidget *parent)
    : QDialog(parent)
    , m_deviceId(deviceId)
    , ui(new Ui::TestVideoDialog)
{
    ui->setupUi(this);
    connect(&m_playTimer, &QTimer::timeout, this, &TestVideoDialog::slotPlayTimeout);
    m_playTimer.setSingleShot(false);
    m_playTimer.setInterval(1000);
    m_playTimer.start();
}

TestVideoDialog::~TestVideoDialog()
{
    delete ui;
}

void TestVideoDialog::createTestDialog(QString deviceId)
{
    Q_UNUSED(deviceId)
}

void TestVideoDialog::slotPlayTimeout()
{
}
