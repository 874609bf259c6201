#ifndef CONFIGURATIONTABLE_H
#define CONFIGURATIONTABLE_H

#include "core/common/core_global.h"
#include "core/common/configparam.h"

class QTreeWidget;
class QTreeWidgetItem;

// The three-column settings table (title, key, value) shared by the settings
// dialogs: filling it and storing what the user does in it.
class ZYNCORE_EXPORT ConfigurationTable
{
public:
    enum { KeyRole = Qt::UserRole + 1, ValueColumn = 2 };

    // One row per string, number or byte-array parameter; byte arrays show
    // bytesLabel and their size instead of their content.
    static void fill(QTreeWidget *tree, const ConfigParamList &params, const QString &bytesLabel);
    // Stores an edited value cell of a string or number row; true when a
    // value was stored and the table should be rebuilt.
    static bool storeEdit(QTreeWidgetItem *item, int column, const QString &realm);
    // Sets the parameter of the tree's current row back to its default;
    // false when there is no current row.
    static bool clearCurrent(QTreeWidget *tree, const QString &realm);
    // Drops the realm's entry of the current row; true when it was dropped.
    static bool resetCurrent(QTreeWidget *tree, const QString &realm);

private:
    static ConfigParamPtr param(const QString &key, const QString &realm);
};

#endif // CONFIGURATIONTABLE_H
