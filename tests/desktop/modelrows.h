#ifndef MODELROWS_H
#define MODELROWS_H

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>

// The rows of a QML ListModel as text: each row's value of `role`.
inline QStringList modelRows(QObject *model, const QString &role)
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

#endif // MODELROWS_H
