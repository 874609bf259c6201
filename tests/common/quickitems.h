#ifndef QUICKITEMS_H
#define QUICKITEMS_H

#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class QQuickItem;

// Items of a Qt Quick scene, found through the visual tree: items made by a
// Repeater or a view have no QObject parent that findChild() would follow.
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
