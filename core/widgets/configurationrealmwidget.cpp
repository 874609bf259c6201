/*
 * Edits the settings of one realm, fixed at construction, in a tree. An edit goes through
 * ConfigurationTable::storeEdit(), and a true result queues a new fill(). Code outside can change
 * the same settings through treeWidget() and realm(), and then has to call fill() itself.
 */
#include "configurationrealmwidget.h"
#include "ui_configurationrealmwidget.h"

#include "configurationtable.h"
#include "core/common/configuration.h"

ConfigurationRealmWidget::ConfigurationRealmWidget(const QString &realm, QWidget *parent)
    : QWidget(parent)
    , m_realm(realm)
    , ui(new Ui::ConfigurationRealmWidget)
{
    ui->setupUi(this);
    // Runs before itemChanged is connected, so loading the rows can't be taken for an edit.
    fill();
    connect(ui->treeWidget, &QTreeWidget::itemChanged, this, &ConfigurationRealmWidget::slotItemChanged);
}

ConfigurationRealmWidget::~ConfigurationRealmWidget()
{
    delete ui;
}

void ConfigurationRealmWidget::fill()
{
    ConfigurationTable::fill(ui->treeWidget, Configuration::instance()->params(m_realm), tr("Array of bytes"));
}

QTreeWidget *ConfigurationRealmWidget::treeWidget() const
{
    return ui->treeWidget;
}

QString ConfigurationRealmWidget::realm() const
{
    return m_realm;
}

void ConfigurationRealmWidget::slotItemChanged(QTreeWidgetItem *item, int col)
{
    // The edited row is still in use by the view: rebuild once control
    // has left it.
    if (ConfigurationTable::storeEdit(item, col, m_realm))
        QMetaObject::invokeMethod(this, &ConfigurationRealmWidget::fill, Qt::QueuedConnection);
}
