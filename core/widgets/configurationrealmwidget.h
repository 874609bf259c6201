#ifndef CONFIGURATIONREALMWIDGET_H
#define CONFIGURATIONREALMWIDGET_H

#include "core/common/core_global.h"

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class ConfigurationRealmWidget;
}

// The settings table of one realm; each edit is stored at once.
class ZYNCORE_EXPORT ConfigurationRealmWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ConfigurationRealmWidget(const QString &realm, QWidget *parent = nullptr);
    ~ConfigurationRealmWidget() override;

    void fill();
    QTreeWidget *treeWidget() const;
    QString realm() const;

private slots:
    void slotItemChanged(QTreeWidgetItem *item, int col);

private:
    QString m_realm;
    Ui::ConfigurationRealmWidget *ui;
};

#endif // CONFIGURATIONREALMWIDGET_H
