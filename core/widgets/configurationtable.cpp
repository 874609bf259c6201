#include "configurationtable.h"

#include "core/common/configuration.h"

#include <QTreeWidget>

namespace {

bool isEditableType(ConfigParam::Type type)
{
    return type == ConfigParam::String || type == ConfigParam::Numeric || type == ConfigParam::ByteArray;
}

QString currentKey(QTreeWidget *tree)
{
    QTreeWidgetItem *item = tree ? tree->currentItem() : nullptr;
    return item ? item->data(ConfigurationTable::ValueColumn, ConfigurationTable::KeyRole).toString() : QString();
}

} // namespace

void ConfigurationTable::fill(QTreeWidget *tree, const ConfigParamList &params, const QString &bytesLabel)
{
    tree->clear();
    for (const ConfigParamPtr &p : params) {
        QString value;
        switch (p->type()) {
        case ConfigParam::String:
            value = qSharedPointerDynamicCast<StringConfigParam>(p)->value();
            break;
        case ConfigParam::Numeric:
            value = QString::number(qSharedPointerDynamicCast<NumericConfigParam>(p)->value());
            break;
        case ConfigParam::ByteArray:
            value = bytesLabel + QLatin1String(" (")
                + QString::number(qSharedPointerDynamicCast<ByteArrayConfigParam>(p)->value().size())
                + QLatin1Char(')');
            break;
        default:
            continue;
        }
        auto *item = new QTreeWidgetItem(QStringList() << p->title() << p->key() << value);
        item->setData(ValueColumn, KeyRole, p->key());
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        tree->addTopLevelItem(item);
    }
}

// The realm's own entry first: a realm named "" would otherwise be read as
// the current realm.
ConfigParamPtr ConfigurationTable::param(const QString &key, const QString &realm)
{
    for (const ConfigParamPtr &p : Configuration::instance()->params(realm)) {
        if (p->key() == key)
            return p;
    }
    return Configuration::instance()->getParam(key, realm);
}

bool ConfigurationTable::storeEdit(QTreeWidgetItem *item, int column, const QString &realm)
{
    if (column != ValueColumn)
        return false;

    const ConfigParamPtr p = param(item->data(ValueColumn, KeyRole).toString(), realm);
    const QString text = item->text(ValueColumn);
    if (StringConfigParamPtr s = qSharedPointerDynamicCast<StringConfigParam>(p)) {
        s->setValue(text);
        return true;
    }
    if (NumericConfigParamPtr n = qSharedPointerDynamicCast<NumericConfigParam>(p)) {
        bool ok = false;
        const int number = text.toInt(&ok, 10);
        if (!ok)
            return false;
        n->setValue(number);
        return true;
    }
    return false;
}

bool ConfigurationTable::clearCurrent(QTreeWidget *tree, const QString &realm)
{
    const QString key = currentKey(tree);
    if (key.isEmpty())
        return false;
    const ConfigParamPtr p = param(key, realm);
    if (isEditableType(p->type()))
        p->setValueAsVariant(p->defaultValueAsVariant());
    return true;
}

bool ConfigurationTable::resetCurrent(QTreeWidget *tree, const QString &realm)
{
    const QString key = currentKey(tree);
    return !key.isEmpty() && Configuration::instance()->resetParam(key, realm);
}
