/*
 * Builds one page per realm and applies Clear and Reset to the page on show. Each page fills its
 * own tree and stores its own edits; the dialog finds the current page, hands its tree and realm
 * to ConfigurationTable, and refills that page when the call returns true.
 */
#include "configurationrealmdialog.h"
#include "ui_configurationrealmdialog.h"

#include "configurationrealmwidget.h"
#include "configurationtable.h"
#include "core/common/configuration.h"

ConfigurationRealmDialog::ConfigurationRealmDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ConfigurationRealmDialog)
{
    ui->setupUi(this);
    const QString current = Configuration::instance()->currentRealm();
    for (const QString &realm : Configuration::instance()->realms()) {
        const int index = ui->tabWidget->addTab(new ConfigurationRealmWidget(realm, ui->tabWidget), realm);
        // If no realm matches, the tab widget keeps its own choice of tab.
        if (realm == current)
            ui->tabWidget->setCurrentIndex(index);
    }
    connect(ui->pbClear, &QPushButton::clicked, this, &ConfigurationRealmDialog::slotClearClicked);
    connect(ui->pbReset, &QPushButton::clicked, this, &ConfigurationRealmDialog::slotResetClicked);
}

ConfigurationRealmDialog::~ConfigurationRealmDialog()
{
    delete ui;
}

void ConfigurationRealmDialog::getConfiguration()
{
    ConfigurationRealmDialog dialog;
    dialog.exec();
}

ConfigurationRealmWidget *ConfigurationRealmDialog::currentWidget() const
{
    // Null when there is no tab or the page is of another class, so both callers test the result
    // before use.
    return qobject_cast<ConfigurationRealmWidget *>(ui->tabWidget->currentWidget());
}

void ConfigurationRealmDialog::slotClearClicked(bool)
{
    ConfigurationRealmWidget *widget = currentWidget();
    if (widget && ConfigurationTable::clearCurrent(widget->treeWidget(), widget->realm()))
        widget->fill();
}

void ConfigurationRealmDialog::slotResetClicked(bool)
{
    ConfigurationRealmWidget *widget = currentWidget();
    if (widget && ConfigurationTable::resetCurrent(widget->treeWidget(), widget->realm()))
        widget->fill();
}
