#ifndef CONFIGURATIONDIALOG_H
#define CONFIGURATIONDIALOG_H

#include "core/common/core_global.h"

#include <QDialog>

class QTreeWidgetItem;

namespace Ui {
class ConfigurationDialog;
}

// Lists every setting of the current realm and stores each edit at once;
// Ok and Cancel only close the dialog.
class ZYNCORE_EXPORT ConfigurationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ConfigurationDialog(QWidget *parent = nullptr);
    ~ConfigurationDialog() override;

    static void getConfiguration();

    void fill();

private slots:
    void slotItemChanged(QTreeWidgetItem *item, int col);
    void slotClearClicked(bool checked);
    void slotResetClicked(bool checked);

private:
    Ui::ConfigurationDialog *ui;
};

#endif // CONFIGURATIONDIALOG_H
