// The stand-ins of tests/desktop/stubs, on which the document tests load the
// window, follow the real view controllers and QML types: every public slot,
// invokable and signal of a real class is in its stand-in under the same
// name with the same number of arguments (and a signal's arguments under the
// same names, which handlers see), every function and signal of a stand-in is
// in the real class unless it is one of the tests' own controls, and every
// enum key has the same value. A renamed or changed slot fails here rather
// than passing the document tests on a stand-in that no longer matches.
#include "video/view/channelviewcontroller.h"
#include "video/view/configviewcontroller.h"
#include "video/view/connectionviewcontroller.h"
#include "video/view/devicetypeviewcontroller.h"
#include "video/view/deviceviewcontroller.h"
#include "video/view/favoritesviewcontroller.h"
#include "video/view/frameprovider.h"
#include "video/view/journalviewcontroller.h"
#include "video/view/playbackviewcontroller.h"
#include "video/view/sessionviewcontroller.h"
#include "video/view/timelinequickitem.h"

#include <QFile>
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString stubsDir()
{
    return QStringLiteral(ZYN_SOURCE_ROOT "/tests/desktop/stubs");
}

// Functions and signals a stand-in has for the tests that drive it.
const QSet<QString> kTestControls = { "n", "record", "count", "key", "asked", "answerHistory", "poll", "warn" };

struct Member
{
    QMetaMethod::MethodType type;
    int arity;
    QList<QByteArray> names;
};

// The public methods a class declares itself, by name; of overloads made by
// default arguments, the longest.
QMap<QString, Member> ownMembers(const QMetaObject *meta)
{
    QMap<QString, Member> members;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Constructor)
            continue;
        const QString name = QString::fromLatin1(method.name());
        const bool isSignal = method.methodType() == QMetaMethod::Signal;
        const QMetaMethod::MethodType type = isSignal ? QMetaMethod::Signal : QMetaMethod::Slot;
        if (!members.contains(name) || members[name].arity < method.parameterCount())
            members[name] = Member{ type, method.parameterCount(), method.parameterNames() };
    }
    return members;
}

QStringList ownProperties(const QMetaObject *meta)
{
    QStringList names;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        names << QString::fromLatin1(meta->property(i).name());
    return names;
}

} // namespace

Q_DECLARE_METATYPE(const QMetaObject *)

class TstDesktopStubs : public QObject
{
    Q_OBJECT

private slots:
    void standInFollowsItsClass_data();
    void standInFollowsItsClass();
    void enumsHaveTheRealValues_data();
    void enumsHaveTheRealValues();

private:
    QQmlEngine m_engine;
};

void TstDesktopStubs::standInFollowsItsClass_data()
{
    QTest::addColumn<QString>("standIn");
    QTest::addColumn<const QMetaObject *>("real");
    QTest::addColumn<bool>("element"); // a QML element, whose properties count too

    const QString controllers = stubsDir() + "/controllers/";
    QTest::newRow("ViewControllerChannel") << controllers + "Channel.qml" << &ChannelViewController::staticMetaObject << false;
    QTest::newRow("ViewControllerConfig") << controllers + "Config.qml" << &ConfigViewController::staticMetaObject << false;
    QTest::newRow("ViewControllerConnection")
        << controllers + "Connection.qml" << &ConnectionViewController::staticMetaObject << false;
    QTest::newRow("ViewControllerDevice") << controllers + "Device.qml" << &DeviceViewController::staticMetaObject << false;
    QTest::newRow("ViewControllerFavorites")
        << controllers + "Favorites.qml" << &FavoritesViewController::staticMetaObject << false;
    QTest::newRow("ViewControllerJournal") << controllers + "Journal.qml" << &JournalViewController::staticMetaObject << false;
    QTest::newRow("ViewControllerPlayback")
        << controllers + "Playback.qml" << &PlaybackViewController::staticMetaObject << false;
    QTest::newRow("ViewControllerSession") << controllers + "Session.qml" << &SessionViewController::staticMetaObject << false;
    QTest::newRow("FrameProvider") << stubsDir() + "/FrameProvider/FrameProvider.qml" << &FrameProvider::staticMetaObject
                                   << true;
    QTest::newRow("TimeLineQuickItem") << stubsDir() + "/TimeLineQuickItem/TimeLineQuickItem.qml"
                                       << &TimeLineQuickItem::staticMetaObject << true;
}

void TstDesktopStubs::standInFollowsItsClass()
{
    QFETCH(QString, standIn);
    QFETCH(const QMetaObject *, real);
    QFETCH(bool, element);
    QQmlComponent component(&m_engine, QUrl::fromLocalFile(standIn));
    QScopedPointer<QObject> stub(component.create());
    QVERIFY2(stub, qPrintable(component.errorString()));
    const QMetaObject *stubMeta = stub->metaObject();

    // Event slots ("slot" + event) and relays of the "...Private" signals are
    // the class's own wiring, not what QML calls; change signals go with
    // their properties.
    QMap<QString, Member> realMembers = ownMembers(real);
    for (const QString &name : realMembers.keys()) {
        if (name.startsWith("slot") || name.endsWith("Private"))
            realMembers.remove(name);
    }
    QMap<QString, Member> stubMembers = ownMembers(stubMeta);
    const QStringList realProperties = ownProperties(real);
    const QStringList stubProperties = ownProperties(stubMeta);
    for (const QString &property : realProperties)
        realMembers.remove(property + "Changed");
    for (const QString &property : stubProperties)
        stubMembers.remove(property + "Changed");

    QStringList problems;
    for (auto it = realMembers.cbegin(); it != realMembers.cend(); ++it) {
        const QString what = it.key();
        if (!stubMembers.contains(it.key())) {
            problems << what + " is missing from the stand-in";
            continue;
        }
        const Member &stubMember = stubMembers[it.key()];
        if (stubMember.type != it->type)
            problems << what + " is a signal on one side only";
        else if (stubMember.arity != it->arity)
            problems << QString("%1 takes %2 arguments, the stand-in's %3").arg(what).arg(it->arity).arg(stubMember.arity);
        else if (it->type == QMetaMethod::Signal && stubMember.names != it->names)
            problems << what + ": arguments named " + it->names.join(',') + ", in the stand-in " + stubMember.names.join(',');
    }
    for (auto it = stubMembers.cbegin(); it != stubMembers.cend(); ++it) {
        if (!kTestControls.contains(it.key()) && !realMembers.contains(it.key()))
            problems << "the stand-in's " + it.key() + " is not in the class";
    }
    for (const QString &property : realProperties) {
        if (element && !stubProperties.contains(property))
            problems << "property " + property + " is missing from the stand-in";
    }
    QVERIFY2(problems.isEmpty(), qPrintable(QString(real->className()) + ":\n" + problems.join('\n')));
}

void TstDesktopStubs::enumsHaveTheRealValues_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<const QMetaObject *>("real");
    QTest::newRow("ChannelType") << "ChannelType" << &ChannelViewController::staticMetaObject;
    QTest::newRow("ViewParamType") << "ViewParamType" << &ConfigViewController::staticMetaObject;
    QTest::newRow("DeviceTypeView") << "DeviceTypeView" << &DeviceTypeViewController::staticMetaObject;
}

// QML enums are not in a stand-in's meta-object: the keys are read from its
// document, their values through the engine.
void TstDesktopStubs::enumsHaveTheRealValues()
{
    QFETCH(QString, type);
    QFETCH(const QMetaObject *, real);
    QFile file(stubsDir() + "/" + type + "/" + type + ".qml");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());

    QMap<QString, QStringList> stubEnums;
    const QRegularExpression enumPattern(QStringLiteral("enum\\s+(\\w+)\\s*\\{([^}]*)\\}"));
    for (auto match = enumPattern.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        QStringList keys;
        for (QString key : m.captured(2).split(',', Qt::SkipEmptyParts))
            keys << key.section('=', 0, 0).trimmed();
        stubEnums.insert(m.captured(1), keys);
    }

    QMap<QString, QStringList> realEnums;
    QMap<QString, int> realValues;
    for (int e = real->enumeratorOffset(); e < real->enumeratorCount(); ++e) {
        const QMetaEnum metaEnum = real->enumerator(e);
        QStringList keys;
        for (int k = 0; k < metaEnum.keyCount(); ++k) {
            keys << QString::fromLatin1(metaEnum.key(k));
            realValues.insert(keys.last(), metaEnum.value(k));
        }
        realEnums.insert(QString::fromLatin1(metaEnum.name()), keys);
    }
    QCOMPARE(stubEnums, realEnums);

    m_engine.addImportPath(stubsDir());
    for (auto it = realValues.cbegin(); it != realValues.cend(); ++it) {
        QQmlComponent probe(&m_engine);
        probe.setData(QString("import QtQml 2.15\nimport %1 1.0\nQtObject { property int value: %1.%2 }")
                          .arg(type, it.key())
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/probe.qml")));
        QScopedPointer<QObject> object(probe.create());
        QVERIFY2(object, qPrintable(probe.errorString()));
        QVERIFY2(object->property("value").toInt() == it.value(),
                 qPrintable(QString("%1.%2 is %3 in the stand-in, %4 in the real type")
                                .arg(type, it.key())
                                .arg(object->property("value").toInt())
                                .arg(it.value())));
    }
}

QTEST_MAIN(TstDesktopStubs)
#include "tst_desktopstubs.moc"
