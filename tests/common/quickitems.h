#ifndef QUICKITEMS_H
#define QUICKITEMS_H

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QQuickItem;

// Items of a Qt Quick scene are found through the visual tree: items made by
// a Repeater or a view have no QObject parent that findChild() would follow.

// Where a walk goes after an item: into its children, past them, or nowhere.
enum class ItemWalk { Into, Past, Stop };

// Visits root and the items below it, each before its children and the
// children in their order; visit says where the walk goes on.
void walkItems(QQuickItem *root, const std::function<ItemWalk(QQuickItem *)> &visit);

// Every item of the tree under root, root included, that matches, in the
// order of the walk.
QList<QQuickItem *> matchingItems(QQuickItem *root, const std::function<bool(QQuickItem *)> &match);

// The first item of that object name; null when there is none.
QQuickItem *findItem(QQuickItem *root, const QString &objectName);

// Every text item (a Text, Label or text edit, a control's own label
// included) below root whose text holds marker.
QList<QQuickItem *> textItems(QQuickItem *root, const QString &marker);

// The item's place in the scene, class and object name of each ancestor,
// for failure messages.
QString itemPath(QQuickItem *item);

// The rows of a QML ListModel as text: each row's value of `role`.
QStringList modelRows(QObject *model, const QString &role);
// The rows of a list property that holds maps (a JavaScript array of
// objects) as text: each row's value of `key`.
QStringList listRows(const QObject *owner, const char *property, const QString &key);

#endif // QUICKITEMS_H
