#ifndef CONFIGURATIONREALMDIALOG_H
#define CONFIGURATIONREALMDIALOG_H

#include "core/common/core_global.h"

#include <QDialog>

namespace Ui {
class ConfigurationRealmDialog;
}

class ConfigurationRealmWidget;

// One tab per realm of the settings store, opened on the current realm.
// Every edit is stored at once; Ok and Cancel only close the dialog.
class ZYNCORE_EXPORT ConfigurationRealmDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ConfigurationRealmDialog(QWidget *parent = nullptr);
    ~ConfigurationRealmDialog() override;

    static void getConfiguration();

private slots:
    void slotClearClicked(bool checked);
    void slotResetClicked(bool checked);

private:
    ConfigurationRealmWidget *currentWidget() const;

    Ui::ConfigurationRealmDialog *ui;
};

#endif // CONFIGURATIONREALMDIALOG_H
