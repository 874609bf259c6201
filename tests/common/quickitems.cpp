#include "quickitems.h"

#include <QJSValue>
#include <QQuickItem>

QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    if (root->objectName() == objectName)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

namespace {

void collectTexts(QQuickItem *item, const QString &marker, QList<QQuickItem *> &found)
{
    if ((item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))
        && item->property("text").toString().contains(marker))
        found << item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectTexts(child, marker, found);
}

} // namespace

QList<QQuickItem *> textItems(QQuickItem *root, const QString &marker)
{
    QList<QQuickItem *> found;
    collectTexts(root, marker, found);
    return found;
}

QString itemPath(QQuickItem *item)
{
    QString path;
    for (QQuickItem *i = item; i; i = i->parentItem())
        path.prepend(QStringLiteral("/%1(%2)").arg(QString::fromLatin1(i->metaObject()->className()), i->objectName()));
    return path;
}

QStringList modelRows(QObject *model, const QString &role)
{
    QStringList rows;
    const int count = model ? model->property("count").toInt() : 0;
    for (int i = 0; i < count; ++i) {
        QJSValue row;
        QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QJSValue, row), Q_ARG(int, i));
        rows << row.property(role).toString();
    }
    return rows;
}

QStringList listRows(const QObject *owner, const char *property, const QString &key)
{
    QStringList rows;
    const QVariantList list = owner ? owner->property(property).toList() : QVariantList();
    for (const QVariant &row : list)
        rows << row.toMap().value(key).toString();
    return rows;
}
