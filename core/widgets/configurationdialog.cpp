/*
 * Shows the current realm's settings in a tree and writes edits through to the configuration as
 * they are made. ConfigurationTable does the filling, storing, clearing and resetting; the dialog
 * passes it the tree or the edited item along with the realm, and refills the tree whenever such a
 * call returns true.
 */
#include "configurationdialog.h"
#include "ui_configurationdialog.h"

#include "configurationtable.h"
#include "core/common/configuration.h"

ConfigurationDialog::ConfigurationDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ConfigurationDialog)
{
    ui->setupUi(this);
    // Filled before itemChanged is connected, so this first fill can't reach slotItemChanged() as
    // if it were an edit.
    fill();
    connect(ui->treeWidget, &QTreeWidget::itemChanged, this, &ConfigurationDialog::slotItemChanged);
    connect(ui->pbClear, &QPushButton::clicked, this, &ConfigurationDialog::slotClearClicked);
    connect(ui->pbReset, &QPushButton::clicked, this, &ConfigurationDialog::slotResetClicked);
}

ConfigurationDialog::~ConfigurationDialog()
{
    // Frees only the Ui struct; the widgets it points to are deleted with their parent.
    delete ui;
}

void ConfigurationDialog::getConfiguration()
{
    ConfigurationDialog dialog;
    dialog.exec();
}

void ConfigurationDialog::fill()
{
    ConfigurationTable::fill(ui->treeWidget, Configuration::instance()->params(), tr("Array of bytes"));
}

void ConfigurationDialog::slotItemChanged(QTreeWidgetItem *item, int col)
{
    // The edited row is still in use by the view: rebuild once control
    // has left it.
    if (ConfigurationTable::storeEdit(item, col, Configuration::instance()->currentRealm()))
        QMetaObject::invokeMethod(this, &ConfigurationDialog::fill, Qt::QueuedConnection);
}

void ConfigurationDialog::slotClearClicked(bool)
{
    if (ConfigurationTable::clearCurrent(ui->treeWidget, Configuration::instance()->currentRealm()))
        fill();
}

void ConfigurationDialog::slotResetClicked(bool)
{
    if (ConfigurationTable::resetCurrent(ui->treeWidget, Configuration::instance()->currentRealm()))
        fill();
}
