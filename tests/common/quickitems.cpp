#include "quickitems.h"

#include <QJSValue>
#include <QQuickItem>

namespace {

// False when the walk was stopped.
bool walkFrom(QQuickItem *item, const std::function<ItemWalk(QQuickItem *)> &visit)
{
    const ItemWalk next = visit(item);
    if (next != ItemWalk::Into)
        return next != ItemWalk::Stop;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (!walkFrom(child, visit))
            return false;
    }
    return true;
}

} // namespace

void walkItems(QQuickItem *root, const std::function<ItemWalk(QQuickItem *)> &visit)
{
    walkFrom(root, visit);
}

QList<QQuickItem *> matchingItems(QQuickItem *root, const std::function<bool(QQuickItem *)> &match)
{
    QList<QQuickItem *> found;
    walkItems(root, [&](QQuickItem *item) {
        if (match(item))
            found << item;
        return ItemWalk::Into;
    });
    return found;
}

QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    QQuickItem *found = nullptr;
    walkItems(root, [&](QQuickItem *item) {
        if (item->objectName() != objectName)
            return ItemWalk::Into;
        found = item;
        return ItemWalk::Stop;
    });
    return found;
}

QList<QQuickItem *> textItems(QQuickItem *root, const QString &marker)
{
    return matchingItems(root, [&](QQuickItem *item) {
        return (item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))
               && item->property("text").toString().contains(marker);
    });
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
