// Loads every QML document of the desktop resource library with the context
// properties its window publishes and checks that it loads without an error
// or warning, and that the main document keeps the root contract the shell
// relies on. The view controllers and QML types are stand-ins written in QML
// (stubs/): they follow the controllers' QML interface and record the calls.
#include "quickitems.h"

#include "desktop/vorlan_mirel_desktop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QTcpServer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QSystemTrayIcon>

namespace {

QStringList g_messages;

void collectMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "FATAL: %s\n", qPrintable(text));
        abort();
    }
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_messages << text;
}

QString stubsDir()
{
    return QStringLiteral(ZYN_SOURCE_ROOT "/tests/desktop/stubs");
}

} // namespace

class TstDesktopDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void documentLoads_data();
    void documentLoads();
    void rootContract();
    void closeRequestHidesIntoTrayOrExits_data();
    void closeRequestHidesIntoTrayOrExits();
    void exitButtonEmitsExit();
    void noLogOutControl();
    void serverDialogKeys_data();
    void serverDialogKeys();
    void ptzPadSendsMoveAndStop();
    void presetSendsItsKey();
    void doubleClickedCameraOpensInTile();
    void tileStoresItsDeviceAndServerOnly();
    void idBoundOnTilesAndFavourites_data();
    void idBoundOnTilesAndFavourites();
    void welcomeDialogProperties();
    void russianTranslation();
    void favouriteIsListedFirst();
    void placesInServerTextStayAsTheyAre();
    void failedOpeningIsShownWithItsReason();
    void serverTextIsPlain_data();
    void serverTextIsPlain();
    void archiveTilesKeepTheirStreams();
    void archiveTileEnlargesOverTheOthers();
    void archiveMakesOnlyTheStripsInView();
    void archiveShowsWhatPlays();
    void archiveQuickClicksAllCount_data();
    void archiveQuickClicksAllCount();
    void archiveTileWaitsForItsStream();
    void archiveAsksTheDaysOfTheLaidOutView();
    void archiveStripSaysItIsPending();
    void archiveFailureIsShownAndTriedAgain();
    void archiveStartHasALimit();
    void archiveSectionsNameTheirComputers();
    void idBoundOnArchiveTiles_data();
    void idBoundOnArchiveTiles();
    void commandsAndNotificationsLeaveRoom();
    void journalFailureIsShownAndRetried();
    void journalWaitsForItsOwnPage();
    void journalSearchStartsFromTheNewest();
    void journalNewEventsComeNewestFirst_data();
    void journalNewEventsComeNewestFirst();
    void journalNamesSubjectsAndOrdersCategories();
    void journalListsEachNewEventOfItsComputerOnce_data();
    void journalListsEachNewEventOfItsComputerOnce();
    void journalKeepsTheChosenComputerOfItsServer();
    void settingsListWarningCategoriesByNumber();
    void idBoundOnWarningCategories_data();
    void idBoundOnWarningCategories();
    void serverFailureGoesWhenItOpens();
    void warningsNameTheirServer_data();
    void warningsNameTheirServer();
    void snapshotReportsItsOutcome_data();
    void snapshotReportsItsOutcome();
    void settingsPageShowsAndStoresTheSettings();

private:
    QQuickView *load(const QString &document, const QStringList &controllers);
    QObject *controller(const QString &name) const { return m_controllers.value(name); }
    QQuickItem *child(const QString &objectName) const;
    void click(QQuickItem *item);
    void showParkingInFirstTile();
    // The calls of that name a stand-in recorded.
    QVariantList calls(const QString &controllerName, const QString &name) const;
    QList<QQuickItem *> items(const QString &prefix) const;
    QQuickItem *openJournal();
    // The rows of the journal list: each row's value of `role`.
    QStringList journalRows(const QString &role) const;
    QStringList notificationTexts() const;
    // Whether the items of these names stand in this order, as text is read.
    bool inReadingOrder(const QStringList &objectNames) const;

    QQuickView *m_view = nullptr;
    QMap<QString, QObject *> m_controllers;
    // Settings the stand-in store holds before the document loads.
    QVariantMap m_presets;
    // Put before every text the stand-ins give as a server's.
    QString m_decoration;
    QtMessageHandler m_previousHandler = nullptr;
};

void TstDesktopDocuments::initTestCase()
{
    Vorlan_mirel_desktop::initResources();
}

void TstDesktopDocuments::init()
{
    g_messages.clear();
    m_previousHandler = qInstallMessageHandler(collectMessages);
}

void TstDesktopDocuments::cleanup()
{
    qInstallMessageHandler(m_previousHandler);
    delete m_view;
    m_view = nullptr;
    qDeleteAll(m_controllers);
    m_controllers.clear();
    m_presets.clear();
    m_decoration.clear();
}

QQuickView *TstDesktopDocuments::load(const QString &document, const QStringList &controllers)
{
    m_view = new QQuickView;
    QQmlEngine *engine = m_view->engine();
    engine->addImportPath(stubsDir());
    if (!m_decoration.isEmpty())
        engine->rootContext()->setContextProperty("StubDecoration", m_decoration);
    for (const QString &name : controllers) {
        QQmlComponent component(engine, QUrl::fromLocalFile(stubsDir() + "/controllers/" + name + ".qml"));
        QObject *object = component.create();
        if (!object)
            qFatal("stub %s: %s", qPrintable(name), qPrintable(component.errorString()));
        m_controllers.insert(name, object);
        for (auto it = m_presets.cbegin(); name == "Config" && it != m_presets.cend(); ++it)
            QMetaObject::invokeMethod(object, "registerParam", Q_ARG(QVariant, 0), Q_ARG(QVariant, it.key()),
                                      Q_ARG(QVariant, it.value()), Q_ARG(QVariant, QString()),
                                      Q_ARG(QVariant, QString()), Q_ARG(QVariant, true));
        engine->rootContext()->setContextProperty("ViewController" + name, object);
    }
    m_view->setSource(QUrl("qrc:/app/applications/quor/" + document));
    // The windows give their documents a size, as the shell does.
    m_view->resize(document == "main.qml" ? QSize(1280, 800) : QSize(620, 500));
    m_view->show();
    return m_view;
}

QQuickItem *TstDesktopDocuments::child(const QString &objectName) const
{
    return findItem(m_view->contentItem(), objectName);
}

void TstDesktopDocuments::click(QQuickItem *item)
{
    QVERIFY(item);
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre);
}

void TstDesktopDocuments::showParkingInFirstTile()
{
    const QVariant parking = QVariantMap{{"id", "cam-2"}, {"serverId", 0}, {"type", "camera"},
                                         {"name", "Parking"}, {"computer", "node-1"}, {"isPtz", true}};
    QMetaObject::invokeMethod(child("liveGrid"), "assign", Q_ARG(QVariant, 0), Q_ARG(QVariant, parking));
}

QVariantList TstDesktopDocuments::calls(const QString &controllerName, const QString &name) const
{
    QVariantList found;
    for (const QVariant &call : controller(controllerName)->property("calls").toList()) {
        if (call.toMap().value("name").toString() == name)
            found << call.toMap().value("args");
    }
    return found;
}

// The items whose object name starts with prefix.
QList<QQuickItem *> TstDesktopDocuments::items(const QString &prefix) const
{
    return matchingItems(m_view->contentItem(),
                         [&](QQuickItem *item) { return item->objectName().startsWith(prefix); });
}

const QStringList kMainControllers = {"Device", "Playback", "Channel", "Journal",
                                      "Favorites", "Config", "Session", "Connection"};

QQuickItem *TstDesktopDocuments::openJournal()
{
    load("main.qml", kMainControllers);
    click(child("tab2"));
    QQuickItem *page = child("journalPage");
    if (!QTest::qWaitFor([&] { return page->isVisible(); }, 5000))
        return nullptr;
    return page;
}

QStringList TstDesktopDocuments::journalRows(const QString &role) const
{
    return modelRows(child("journalList")->property("model").value<QObject *>(), role);
}

QStringList TstDesktopDocuments::notificationTexts() const
{
    QStringList texts;
    for (QQuickItem *item : child("notifications")->childItems()) {
        if (QQuickItem *text = findItem(item, "notificationText"))
            texts << text->property("text").toString();
    }
    return texts;
}

bool TstDesktopDocuments::inReadingOrder(const QStringList &objectNames) const
{
    QPointF previous(-1, -1);
    for (const QString &name : objectNames) {
        QQuickItem *item = child(name);
        if (!item)
            return false;
        const QPointF at = item->mapToScene(QPointF());
        if (at.y() < previous.y() || (at.y() == previous.y() && at.x() <= previous.x()))
            return false;
        previous = at;
    }
    return true;
}

void TstDesktopDocuments::documentLoads_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("controllers");
    QTest::newRow("main") << "main.qml" << kMainControllers;
    QTest::newRow("login") << "LoginQuor.qml" << QStringList{"Session", "Config"};
    QTest::newRow("welcome") << "WelcomeDialog.qml" << QStringList{"Config"};
}

void TstDesktopDocuments::documentLoads()
{
    QFETCH(QString, document);
    QFETCH(QStringList, controllers);
    QQuickView *view = load(document, controllers);
    QCOMPARE(view->status(), QQuickView::Ready);
    QVERIFY(view->rootObject());
    QCOMPARE(view->rootObject()->objectName(), QStringLiteral("root"));
    QVERIFY(QTest::qWaitForWindowExposed(view));
    // Let deferred calls and the first answers of the stand-ins run.
    QTest::qWait(300);
    if (document == "main.qml") {
        // Every tab once, so that each page builds its content.
        for (int tab = 0; tab < 5; ++tab) {
            click(child(QString("tab%1").arg(tab)));
            QTest::qWait(100);
        }
        QVERIFY(controller("Config")->property("failures").toStringList().isEmpty());
        click(child("tab0"));
    }
    // A picture to look at; the offscreen platform may give none.
    const QImage shot = view->grabWindow();
    if (!shot.isNull())
        shot.save(QStringLiteral(ZYN_BINARY_ROOT "/desktop-stub-") + QString(QTest::currentDataTag()) + ".png");
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join('\n')));
}

void TstDesktopDocuments::rootContract()
{
    QQuickView *view = load("main.qml", kMainControllers);
    QObject *root = view->rootObject();
    QVERIFY(root);
    const QMetaObject *meta = root->metaObject();
    for (const char *signal : {"restart()", "exit()", "logout()", "maximize()", "minimize()", "overAll(bool)"})
        QVERIFY2(meta->indexOfSignal(signal) >= 0, signal);
    for (const char *property : {"initedStatus", "inited", "isShow", "reset", "resetReason", "exit"})
        QVERIFY2(root->setProperty(property, property == QByteArray("resetReason") ? QVariant("x") : QVariant(true)), property);
    QCOMPARE(root->property("resetReason").toString(), QStringLiteral("x"));
}

void TstDesktopDocuments::closeRequestHidesIntoTrayOrExits_data()
{
    QTest::addColumn<QString>("showInTray");
    QTest::addColumn<QString>("recvDataInTray");
    QTest::addColumn<bool>("exitStays");
    // The window hides only into a tray that the desktop really has.
    QTest::newRow("tray, keep receiving") << "true" << "true" << !QSystemTrayIcon::isSystemTrayAvailable();
    QTest::newRow("tray, do not keep receiving") << "true" << "false" << true;
    QTest::newRow("no tray") << "false" << "true" << true;
}

void TstDesktopDocuments::closeRequestHidesIntoTrayOrExits()
{
    QFETCH(QString, showInTray);
    QFETCH(QString, recvDataInTray);
    QFETCH(bool, exitStays);
    // The tray exists or not from the start; the documents read the setting then.
    m_presets = { { "Video.Common.ShowInTray", showInTray }, { "Video.Common.RecvDataInTray", recvDataInTray } };
    QQuickView *view = load("main.qml", kMainControllers);
    // What the shell does on a close request: set "exit" and read it back.
    QObject *root = view->rootObject();
    root->setProperty("exit", true);
    QCOMPARE(root->property("exit").toBool(), exitStays);
    QCOMPARE(view->isVisible(), exitStays);
}

void TstDesktopDocuments::exitButtonEmitsExit()
{
    QQuickView *view = load("main.qml", kMainControllers);
    QObject *root = view->rootObject();
    QSignalSpy exitSpy(root, SIGNAL(exit()));
    // The close request the button makes reaches the window; without the
    // shell's close handling here, the document falls back to exit().
    click(child("exitButton"));
    QTRY_VERIFY(exitSpy.count() == 1 || !view->isVisible());
}

// The shell answers the root's logout() with nothing, so no control of the
// window offers it.
void TstDesktopDocuments::noLogOutControl()
{
    QQuickView *view = load("main.qml", kMainControllers);
    QVERIFY(view->rootObject()->metaObject()->indexOfSignal("logout()") >= 0);
    const QList<QQuickItem *> logOut = matchingItems(view->contentItem(), [](QQuickItem *item) {
        return item->property("text").toString().compare("Log out", Qt::CaseInsensitive) == 0;
    });
    QVERIFY2(logOut.isEmpty(), qPrintable(logOut.isEmpty() ? QString() : itemPath(logOut.first())));
}

void TstDesktopDocuments::serverDialogKeys_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QByteArray>("focusedField");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("add, Return") << "addServerButton" << QByteArray("address") << int(Qt::Key_Return) << true;
    QTest::newRow("add, Enter") << "addServerButton" << QByteArray("address") << int(Qt::Key_Enter) << true;
    QTest::newRow("add, Escape") << "addServerButton" << QByteArray("address") << int(Qt::Key_Escape) << false;
    QTest::newRow("edit, Return") << "editServer" << QByteArray("serverTitle") << int(Qt::Key_Return) << true;
    QTest::newRow("edit, Escape") << "editServer" << QByteArray("serverTitle") << int(Qt::Key_Escape) << false;
}

// The server dialog answers the keyboard as a dialog does: the operator
// types at once into its first field, Enter saves as OK would, Escape
// cancels.
void TstDesktopDocuments::serverDialogKeys()
{
    QFETCH(QString, opener);
    QFETCH(QByteArray, focusedField);
    QFETCH(int, key);
    QFETCH(bool, accepted);
    QQuickView *view = load("main.qml", kMainControllers);
    view->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(view));
    click(child("tab3"));
    QTRY_VERIFY(child(opener) && child(opener)->isVisible());
    click(child(opener));
    QObject *dialog = view->rootObject()->findChild<QObject *>("serverDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QSignalSpy acceptedSpy(dialog, SIGNAL(accepted()));
    QSignalSpy rejectedSpy(dialog, SIGNAL(rejected()));
    for (char c : QByteArray("x.example"))
        QTest::keyClick(view, c);
    QVERIFY(dialog->property(focusedField).toString().endsWith("x.example"));
    QTest::keyClick(view, Qt::Key(key));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
    QCOMPARE(rejectedSpy.count(), accepted ? 0 : 1);
}

void TstDesktopDocuments::ptzPadSendsMoveAndStop()
{
    QQuickView *view = load("main.qml", kMainControllers);
    showParkingInFirstTile();
    QQuickItem *up = child("ptzUp");
    QTRY_VERIFY(up && up->isVisible());
    const QPoint centre = up->mapToScene(QPointF(up->width() / 2, up->height() / 2)).toPoint();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, centre, 200);
    const QVariantList calls = controller("Device")->property("calls").toList();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].toMap()["args"].toList()[1].toInt(), 4); // Up
    QCOMPARE(calls[1].toMap()["args"].toList()[1].toInt(), 5); // UpStop
}

void TstDesktopDocuments::presetSendsItsKey()
{
    load("main.qml", kMainControllers);
    showParkingInFirstTile();
    QQuickItem *preset = nullptr;
    QTRY_VERIFY((preset = child("preset_2")) && preset->isVisible() && preset->width() > 0);
    click(preset);
    const QVariantList calls = controller("Device")->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    const QVariantList args = calls[0].toMap()["args"].toList();
    QCOMPARE(args[1].toInt(), 12); // Preset
    QCOMPARE(args[2].toInt(), 2);
    QCOMPARE(args[3].toInt(), 0); // to the camera of the tile's server
}

void TstDesktopDocuments::doubleClickedCameraOpensInTile()
{
    QQuickView *view = load("main.qml", kMainControllers);
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = child("device_cam-1")) != nullptr);
    const QPoint centre = row->mapToScene(QPointF(40, row->height() / 2)).toPoint();
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, centre);
    QTRY_COMPARE(child("tile0")->property("status").toString(), QStringLiteral("open"));
    const QVariantList calls = controller("Channel")->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].toMap()["args"].toList()[0].toString(), QStringLiteral("cam-1"));
    // The layout and its devices are stored for the realm.
    const QVariantMap values = controller("Config")->property("values").toMap();
    QVERIFY(values.value("Video.Quor.Live.Tiles").toString().contains("cam-1"));
}

// A tile stores no text of the server, only what finds the device again:
// the device list names it. Tiles of older files, which hold the name too,
// still read, and keep that name for a device the list does not hold.
void TstDesktopDocuments::tileStoresItsDeviceAndServerOnly()
{
    m_presets.insert("Video.Quor.Live.Tiles",
                     "[{\"id\":\"cam-2\",\"uuid\":\"u-0\",\"name\":\"Stale name\",\"computer\":\"old\",\"isPtz\":false},"
                     "{\"id\":\"cam-9\",\"uuid\":\"u-0\",\"name\":\"Gone camera\",\"computer\":\"node-9\",\"isPtz\":true}]");
    load("main.qml", kMainControllers);
    QTRY_COMPARE(child("tile0")->property("deviceName").toString(), QString("Parking"));
    // Its kind and computer are the list's too: the camera control comes up
    // for the selected tile, and the tile offers its computer's microphone.
    QCOMPARE(child("liveGrid")->property("selectedIndex").toInt(), 0);
    QCOMPARE(child("liveGrid")->property("selectedIsPtz").toBool(), true);
    QCOMPARE(child("tile0")->property("hasMicrophone").toBool(), true);
    QCOMPARE(child("tile1")->property("deviceName").toString(), QString("Gone camera"));

    const QVariant entrance = QVariantMap{{"id", "cam-1"}, {"serverId", 0}, {"type", "camera"},
                                          {"name", "Entrance"}, {"computer", "node-1"}, {"isPtz", false}};
    QMetaObject::invokeMethod(child("liveGrid"), "assign", Q_ARG(QVariant, 2), Q_ARG(QVariant, entrance));
    const QJsonArray stored = QJsonDocument::fromJson(
        controller("Config")->property("values").toMap().value("Video.Quor.Live.Tiles").toString().toUtf8()).array();
    QCOMPARE(stored.size(), 16);
    QCOMPARE(stored[0].toObject(), (QJsonObject{{"id", "cam-2"}, {"uuid", "u-0"}}));
    QCOMPARE(stored[1].toObject(), (QJsonObject{{"id", "cam-9"}, {"uuid", "u-0"}}));
    QCOMPARE(stored[2].toObject(), (QJsonObject{{"id", "cam-1"}, {"uuid", "u-0"}}));
    QVERIFY(stored[3].isNull());
}

// The ids that the documents store from a server, with why one is refused
// (empty for one that is kept). The settings file would hold "?" for a
// lone surrogate: the id read back would name another device.
static void storedIdCases()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("reason");
    QTest::newRow("at the bound") << QString(1024, '7') << QString();
    QTest::newRow("one more") << QString(1025, '7') << "its id is longer than 1024 characters.";
    QTest::newRow("lone surrogate") << QString("7") + QChar(0xD800) + "7" << "its id is not valid Unicode text.";
}

void TstDesktopDocuments::idBoundOnTilesAndFavourites_data()
{
    storedIdCases();
    QTest::newRow("low surrogate first") << QString(QChar(0xDC00)) + QChar(0xD800) << "its id is not valid Unicode text.";
    QTest::newRow("surrogate pair") << QString("o") + QChar(0xD83D) + QChar(0xDE00) << QString();
}

// A server's id longer than the bound, or one that the settings can't hold
// as it is, goes neither on a tile nor into the favourites, and the
// operator is told why.
void TstDesktopDocuments::idBoundOnTilesAndFavourites()
{
    QFETCH(QString, id);
    QFETCH(QString, reason);
    const bool kept = reason.isEmpty();
    load("main.qml", kMainControllers);
    QObject *devices = controller("Device");
    QVariantList all = devices->property("all").toList();
    all.prepend(QVariantMap{{"id", id}, {"serverId", 0}, {"type", "camera"}, {"name", "Long id"},
                            {"computer", "node-1"}, {"srcType", "live"}, {"isPtz", false}, {"sectionTitle", "node-1"},
                            {"kind", 1}});
    devices->setProperty("all", all);
    QMetaObject::invokeMethod(devices, "updated", Q_ARG(int, 0));
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = child("device_" + id)) != nullptr && row->width() > 0);

    QTest::mouseDClick(m_view, Qt::LeftButton, Qt::NoModifier, row->mapToScene(QPointF(40, row->height() / 2)).toPoint());
    const QString tileRefusal = "\"Long id\" can't be put on a tile: " + reason;
    if (kept) {
        QTRY_COMPARE(child("tile0")->property("deviceId").toString(), id);
    } else {
        QTRY_VERIFY(notificationTexts().contains(tileRefusal));
        QCOMPARE(child("tile0")->property("deviceId").toString(), QString());
        QVERIFY(calls("Channel", "open").isEmpty());
    }
    QCOMPARE(controller("Config")->property("values").toMap().value("Video.Quor.Live.Tiles").toString().contains(id),
             kept);

    click(child("favourite_" + id));
    QVariant favourite;
    QMetaObject::invokeMethod(controller("Favorites"), "isFavorite", Q_RETURN_ARG(QVariant, favourite),
                              Q_ARG(QVariant, id), Q_ARG(QVariant, 0));
    QCOMPARE(favourite.toBool(), kept);
    const QString favouriteRefusal = "\"Long id\" can't be a favourite: " + reason;
    if (!kept)
        QTRY_VERIFY(notificationTexts().contains(favouriteRefusal));
    QCOMPARE(notificationTexts().contains(favouriteRefusal), !kept);
}

void TstDesktopDocuments::welcomeDialogProperties()
{
    QQuickView *view = load("WelcomeDialog.qml", {"Config"});
    QObject *root = view->rootObject();
    root->setProperty("realm", "Site A");
    QCOMPARE(root->property("serverTitle").toString(), QStringLiteral("Site A"));
    QSignalSpy addSpy(root, SIGNAL(addServer()));
    QSignalSpy rejectSpy(root, SIGNAL(reject()));
    click(child("rejectButton"));
    QCOMPARE(rejectSpy.count(), 1);
    QCOMPARE(root->property("serverPort").toInt(), 8080);
    QCOMPARE(addSpy.count(), 0);
}

void TstDesktopDocuments::russianTranslation()
{
    QTranslator translator;
    QVERIFY(translator.load(":/app/applications/quor/res/qm/video_app_ru_RU.qm"));
    QCoreApplication::installTranslator(&translator);
    QQuickView *view = load("main.qml", kMainControllers);
    QCOMPARE(child("tab1")->property("text").toString(), QString::fromUtf8("Архив"));
    QCOMPARE(child("tileStatus")->property("text").toString(),
             QString::fromUtf8("Перетащите сюда камеру\nили дважды щёлкните её в списке"));
    QCoreApplication::removeTranslator(&translator);
    Q_UNUSED(view);
}

void TstDesktopDocuments::favouriteIsListedFirst()
{
    load("main.qml", kMainControllers);
    QQuickItem *list = child("deviceList");
    QTRY_COMPARE(list->property("count").toInt(), 3);
    QTRY_VERIFY(child("favourite_cam-2") && child("favourite_cam-2")->width() > 0);
    click(child("favourite_cam-2"));
    QVariant favourite;
    QMetaObject::invokeMethod(controller("Favorites"), "isFavorite", Q_RETURN_ARG(QVariant, favourite),
                              Q_ARG(QVariant, QString("cam-2")), Q_ARG(QVariant, 0));
    QVERIFY(favourite.toBool());
    // The first row of the rebuilt list is the favourite, in its own section.
    QTRY_VERIFY(child("device_cam-2") && child("device_cam-1")
                && child("device_cam-2")->y() < child("device_cam-1")->y());
    QQuickItem *section = nullptr;
    QTRY_VERIFY((section = child("section_★ Favourites")) != nullptr);
}

// Every document, on the controllers it uses.
void TstDesktopDocuments::serverTextIsPlain_data()
{
    documentLoads_data();
}

// A hostile or broken server's names, events and error texts hold markup:
// pictures that would be fetched (or crash the program when a control's own
// label lays them out), styled text, links and line breaks. Every one of
// them is shown as it is, on one line, and nothing is fetched.
void TstDesktopDocuments::serverTextIsPlain()
{
    QFETCH(QString, document);
    QFETCH(QStringList, controllers);
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    int connections = 0;
    connect(&probe, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = probe.nextPendingConnection()) {
            ++connections;
            socket->close();
        }
    });
    const QString remote = QString("http://127.0.0.1:%1/").arg(probe.serverPort());
    const QString marker = QStringLiteral("<b>markup</b>");
    // A right-to-left override, left open, would reverse what follows it.
    m_decoration = QString("<img src=\"file:///tmp/nonexistent.png\"><img src=\"%1bomb.png\" width=16000 height=16000>"
                           "%2<font size=7 color=red>big</font><a href=\"%1link\">link</a>\nnext line %3")
                       .arg(remote, marker, QString(QChar(0x202e)));
    QQuickView *view = load(document, controllers);
    QCOMPARE(view->status(), QQuickView::Ready);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QTest::qWait(300);
    if (document == "main.qml") {
        showParkingInFirstTile();
        for (int tab = 0; tab < 5; ++tab) {
            click(child(QString("tab%1").arg(tab)));
            QTest::qWait(200);
            if (tab == 2)
                click(child("journalComputer")); // its list of computers
            if (tab == 4)
                click(child("realmBox"));
            QTest::qWait(200);
            const QList<QQuickItem *> texts = textItems(view->contentItem(), marker);
            QVERIFY2(!texts.isEmpty(), qPrintable(QString("tab %1 shows no server text").arg(tab)));
            for (QQuickItem *text : texts) {
                QVERIFY2(text->property("textFormat").toInt() == Qt::PlainText, qPrintable(itemPath(text)));
                // A line break of a name reads as a blank, except where a
                // text is wrapped on purpose.
                if (text->objectName() != "notificationText" && text->objectName() != "tileStatus")
                    QVERIFY2(!text->property("text").toString().contains('\n'), qPrintable(itemPath(text)));
                QVERIFY2(!text->property("text").toString().contains(QChar(0x202e)), qPrintable(itemPath(text)));
            }
            QTest::keyClick(view, Qt::Key_Escape);
        }
    } else {
        view->rootObject()->setProperty("realm", m_decoration);
        QTest::qWait(200);
        const QList<QQuickItem *> texts = textItems(view->contentItem(), marker);
        for (QQuickItem *text : texts)
            QVERIFY2(text->property("textFormat").toInt() == Qt::PlainText, qPrintable(itemPath(text)));
    }
    const QImage shot = view->grabWindow();
    if (!shot.isNull())
        shot.save(QStringLiteral(ZYN_BINARY_ROOT "/desktop-stub-plain-") + QString(QTest::currentDataTag()) + ".png");
    QTest::qWait(500);
    QCOMPARE(connections, 0);
}

// Ticking and unticking archive sources opens and closes only their own
// streams, and reading the sources again (on every server close) leaves
// every tile as it is.
void TstDesktopDocuments::archiveTilesKeepTheirStreams()
{
    load("main.qml", kMainControllers);
    click(child("tab1"));
    for (int i = 0; i < 4; ++i)
        QTRY_COMPARE(child(QString("archiveTile%1").arg(i))->property("status").toString(), QStringLiteral("open"));
    QCOMPARE(calls("Channel", "open").size(), 4);
    QCOMPARE(calls("Channel", "close").size(), 0);

    QQuickItem *second = nullptr;
    QTRY_VERIFY((second = child("source_rec-cam-2")) != nullptr);
    click(second);
    QTRY_COMPARE(calls("Channel", "close").size(), 1);
    QCOMPARE(calls("Channel", "open").size(), 4);
    click(child("source_rec-cam-5"));
    QTRY_COMPARE(calls("Channel", "open").size(), 5);
    QCOMPARE(calls("Channel", "open").last().toList().first().toString(), QStringLiteral("rec-cam-5"));
    QCOMPARE(calls("Channel", "close").size(), 1);

    QMetaObject::invokeMethod(controller("Playback"), "updated");
    QTest::qWait(300);
    QCOMPARE(calls("Channel", "open").size(), 5);
    QCOMPARE(calls("Channel", "close").size(), 1);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(child(QString("archiveTile%1").arg(i))->property("status").toString(), QStringLiteral("open"));
}

// An archive tile enlarges over the archive's tile area, by its button or a
// double click, and comes back by either again or by Esc; its stream and
// the others' stay open. Hiding the enlarged tile brings the others back.
void TstDesktopDocuments::archiveTileEnlargesOverTheOthers()
{
    load("main.qml", kMainControllers);
    click(child("tab1"));
    QList<QQuickItem *> tiles;
    for (int i = 0; i < 4; ++i) {
        QTRY_COMPARE(child(QString("archiveTile%1").arg(i))->property("status").toString(), QStringLiteral("open"));
        tiles << child(QString("archiveTile%1").arg(i));
    }
    QQuickItem *second = tiles.at(1);
    QQuickItem *area = second->parentItem();
    const QRectF quarter(second->position(), second->size());
    QCOMPARE(quarter.size(), area->size() / 2);
    const auto enlarged = [&](QQuickItem *tile) {
        if (QRectF(tile->position(), tile->size()) != QRectF(QPointF(), area->size()))
            return false;
        for (QQuickItem *other : tiles) {
            if (other != tile && other->isVisible())
                return false;
        }
        return true;
    };
    const auto allBack = [&] {
        for (QQuickItem *tile : tiles) {
            if (!tile->isVisible() || tile->size() != quarter.size())
                return false;
        }
        return QRectF(second->position(), second->size()) == quarter;
    };
    const auto doubleClick = [&](QQuickItem *tile) {
        QTest::mouseDClick(m_view, Qt::LeftButton, Qt::NoModifier,
                           tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
    };

    click(findItem(second, "enlargeButton"));
    QTRY_VERIFY(enlarged(second));
    QCOMPARE(findItem(second, "enlargeButton")->property("text").toString(), QStringLiteral("▣"));
    QTest::keyClick(m_view, Qt::Key_Escape);
    QTRY_VERIFY(allBack());

    doubleClick(second);
    QTRY_VERIFY(enlarged(second));
    click(findItem(second, "enlargeButton"));
    QTRY_VERIFY(allBack());
    doubleClick(tiles.at(3));
    QTRY_VERIFY(enlarged(tiles.at(3)));
    doubleClick(tiles.at(3));
    QTRY_VERIFY(allBack());
    QCOMPARE(calls("Channel", "open").size(), 4);
    QCOMPARE(calls("Channel", "close").size(), 0);

    click(findItem(second, "enlargeButton"));
    QTRY_VERIFY(enlarged(second));
    click(child("source_" + second->property("deviceId").toString()));
    QTRY_COMPARE(calls("Channel", "close").size(), 1);
    QTRY_VERIFY(!second->isVisible());
    for (QQuickItem *tile : tiles) {
        if (tile != second)
            QVERIFY(tile->isVisible() && tile->width() < area->width());
    }
}

// A large server: strips exist only for the sources in view, and only they
// are painted and asked for their days.
void TstDesktopDocuments::archiveMakesOnlyTheStripsInView()
{
    load("main.qml", kMainControllers);
    controller("Playback")->setProperty("sourceCount", 300);
    click(child("tab1"));
    QTRY_VERIFY(child("timeline_rec-cam-1"));
    QTRY_VERIFY(!calls("Playback", "showSources").isEmpty());
    QVERIFY2(items("timeline_").size() < 40, qPrintable(QString::number(items("timeline_").size())));
    const QVariantList sources = child("archivePage")->property("sources").toList();
    QCOMPARE(sources.size(), 300);
    const QStringList shown = calls("Playback", "showSources").last().toList().first().toStringList();
    QVERIFY2(!shown.isEmpty() && shown.size() <= 20, qPrintable(shown.join(' ')));
    // Sources are named with their server: two servers may use the same ids.
    const auto keyOf = [](const QVariant &source) {
        return source.toMap().value("serverId").toString() + '/' + source.toMap().value("id").toString();
    };
    QCOMPARE(shown.first(), keyOf(sources.first()));
    // The view said what it shows before the timeline was asked for.
    const QVariantList all = controller("Playback")->property("calls").toList();
    int showAt = -1;
    int requestAt = -1;
    for (int i = 0; i < all.size(); ++i) {
        const QString name = all.at(i).toMap().value("name").toString();
        if (name == "showSources" && showAt < 0)
            showAt = i;
        if (name == "requestFragments" && requestAt < 0)
            requestAt = i;
    }
    QVERIFY(showAt >= 0 && showAt < requestAt);
    QTRY_VERIFY(!calls("Playback", "getRecordsOnDays").isEmpty());
    QVERIFY(calls("Playback", "getRecordsOnDays").last().toList().first().toStringList().size() <= 24);
    // The days are asked by record id.
    QVERIFY(calls("Playback", "getRecordsOnDays").last().toList().first().toStringList().contains(
        sources.first().toMap().value("id").toString()));

    // Scrolled down, the sources now in view are shown.
    QQuickItem *strips = child("timelines");
    strips->setProperty("contentY", 28 * 200);
    const QString inView = keyOf(sources.at(200));
    QTRY_VERIFY(calls("Playback", "showSources").last().toList().first().toStringList().contains(inView));
    QVERIFY(!calls("Playback", "showSources").last().toList().first().toStringList().contains(shown.first()));
    QVERIFY(items("timeline_").size() < 40);
}

// On opening the replay plays from the stored position and the page says
// so; moving the view by hand keeps it where it was put while playing; a
// frame step shows milliseconds.
void TstDesktopDocuments::archiveShowsWhatPlays()
{
    const QDateTime noon(QDate::currentDate(), QTime(12, 0));
    m_presets = { { "View.LastPlayer.Pos", noon.toString(Qt::ISODateWithMs) } };
    load("main.qml", kMainControllers);
    QObject *playback = controller("Playback");
    playback->setProperty("replayText", noon.toString(Qt::ISODateWithMs));
    click(child("tab1"));
    QQuickItem *page = child("archivePage");
    QTRY_COMPARE(child("playButton")->property("text").toString(), QStringLiteral("■"));
    QTRY_VERIFY(child("replayTime")->property("text").toString().contains("12:00:00"));
    QQuickItem *strip = nullptr;
    QTRY_VERIFY((strip = child("timeline_rec-cam-1")) != nullptr);
    const double ratio = strip->property("cursorRatio").toDouble();
    QVERIFY2(ratio >= 0 && ratio <= 1, qPrintable(QString::number(ratio)));

    click(child("earlier"));
    click(child("earlier"));
    const QDateTime moved = page->property("windowStart").toDateTime();
    QCOMPARE(moved, QDateTime(noon.date().addDays(-1), QTime(0, 0)));
    QMetaObject::invokeMethod(playback, "getReplayTime");
    QTest::qWait(300);
    QTRY_VERIFY(child("replayTime")->property("text").toString().contains("12:00:00"));
    QTest::qWait(1500); // the page's own time requests while playing
    QCOMPARE(page->property("windowStart").toDateTime(), moved);

    playback->setProperty("replayText", noon.addMSecs(40).toString(Qt::ISODateWithMs));
    click(child("frameForward"));
    QTRY_COMPARE(child("playButton")->property("text").toString(), QStringLiteral("▶"));
    QTRY_VERIFY2(child("replayTime")->property("text").toString().endsWith("12:00:00.040"),
                 qPrintable(child("replayTime")->property("text").toString()));
    const QImage shot = m_view->grabWindow();
    if (!shot.isNull())
        shot.save(QStringLiteral(ZYN_BINARY_ROOT "/desktop-stub-archive-stepped.png"));
}

// Two quick clicks on a step button are two steps, although the button
// takes the second for a double click.
void TstDesktopDocuments::archiveQuickClicksAllCount_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("halfWindows"); // how far one click moves the view, if it does
    QTest::newRow("earlier") << "earlier" << QString() << -1;
    QTest::newRow("later") << "later" << QString() << 1;
    QTest::newRow("faster") << "faster" << "upSpeed" << 0;
    QTest::newRow("slower") << "slower" << "downSpeed" << 0;
    QTest::newRow("next frame") << "frameForward" << "frameForward" << 0;
    QTest::newRow("previous frame") << "frameBackward" << "frameBackward" << 0;
}

void TstDesktopDocuments::archiveQuickClicksAllCount()
{
    QFETCH(QString, button);
    QFETCH(QString, call);
    QFETCH(int, halfWindows);
    load("main.qml", kMainControllers);
    click(child("tab1"));
    QQuickItem *page = child("archivePage");
    QTRY_VERIFY(page->property("playerReady").toBool() && child("timeline_rec-cam-1"));
    const QDateTime start = page->property("windowStart").toDateTime();
    const qint64 span = qint64(page->property("spanMs").toDouble());
    const int before = call.isEmpty() ? 0 : calls("Playback", call).size();
    QQuickItem *target = child(button);
    QVERIFY(target);
    QTest::mouseDClick(m_view, Qt::LeftButton, Qt::NoModifier,
                       target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    if (halfWindows != 0)
        QCOMPARE(page->property("windowStart").toDateTime(), start.addMSecs(2 * halfWindows * span / 2));
    if (!call.isEmpty())
        QCOMPARE(calls("Playback", call).size(), before + 2);
}

// The strips are laid out a moment after they are listed: the days are
// asked once, for every strip in view, not for the first strip alone and
// then again for all.
void TstDesktopDocuments::archiveAsksTheDaysOfTheLaidOutView()
{
    load("main.qml", kMainControllers);
    click(child("tab1"));
    QTRY_VERIFY(!calls("Playback", "getRecordsOnDays").isEmpty());
    QTRY_COMPARE(calls("Playback", "showSources").last().toList().first().toStringList().size(), 5);
    QStringList asked = calls("Playback", "getRecordsOnDays").first().toList().first().toStringList();
    asked.sort();
    QCOMPARE(asked, (QStringList{"rec-cam-1", "rec-cam-2", "rec-cam-3", "rec-cam-4", "rec-cam-5"}));
    QCOMPARE(calls("Playback", "getRecordsOnDays").size(), 1);
}

// An archive tile whose channel has its socket but no stream yet (its
// server's replay pool is still being made) says that it waits, in the
// waiting colour; it shows the picture once the stream runs.
void TstDesktopDocuments::archiveTileWaitsForItsStream()
{
    load("main.qml", kMainControllers);
    controller("Channel")->setProperty("streaming", false);
    click(child("tab1"));
    QQuickItem *tile = nullptr;
    QTRY_VERIFY((tile = child("archiveTile0")) && tile->property("channelId").toInt() >= 0);
    QTRY_COMPARE(tile->property("status").toString(), QStringLiteral("waiting"));
    const QString text = findItem(tile, "tileStatus")->property("text").toString();
    QVERIFY2(text.contains("Waiting") && text.contains("not started the stream"), qPrintable(text));
    QVERIFY(!findItem(tile, "video")->isVisible());
    const QImage shot = m_view->grabWindow();
    if (!shot.isNull())
        shot.save(QStringLiteral(ZYN_BINARY_ROOT "/desktop-stub-archive-waiting.png"));

    controller("Channel")->setProperty("streaming", true);
    QMetaObject::invokeMethod(controller("Channel"), "channelOpened", Q_ARG(int, tile->property("channelId").toInt()),
                              Q_ARG(bool, true));
    QTRY_COMPARE(tile->property("status").toString(), QStringLiteral("open"));
}

// A strip without the picture of its window says so.
void TstDesktopDocuments::archiveStripSaysItIsPending()
{
    load("main.qml", kMainControllers);
    click(child("tab1"));
    QQuickItem *strip = nullptr;
    QTRY_VERIFY((strip = child("timeline_rec-cam-1")) != nullptr);
    QQuickItem *label = findItem(strip, "stripPending");
    QVERIFY(label);
    QVERIFY(!label->isVisible());
    QObject *picture = nullptr;
    for (QQuickItem *item : findItem(strip, "track")->childItems()) {
        if (item->property("pending").isValid())
            picture = item;
    }
    QVERIFY(picture);
    // The strip stands for the window under the ruler.
    QQuickItem *page = child("archivePage");
    QCOMPARE(picture->property("windowStart").toDateTime(), page->property("windowStart").toDateTime());
    click(child("earlier"));
    QCOMPARE(picture->property("windowStart").toDateTime(), page->property("windowStart").toDateTime());
    QCOMPARE(picture->property("windowEnd").toDateTime(),
             page->property("windowStart").toDateTime().addMSecs(qint64(page->property("spanMs").toDouble())));
    picture->setProperty("pending", true);
    QTRY_VERIFY(label->isVisible());
    QCOMPARE(label->property("text").toString(), QStringLiteral("Loading…"));
}

// A start that left a server out says why, with the server's text, and is
// tried again by the button and at the next server change.
void TstDesktopDocuments::archiveFailureIsShownAndTriedAgain()
{
    load("main.qml", kMainControllers);
    QObject *playback = controller("Playback");
    playback->setProperty("failureText", "Simulator: no replay pool (no free pool)");
    click(child("tab1"));
    QQuickItem *failure = nullptr;
    QTRY_VERIFY((failure = child("archiveFailure")) && failure->isVisible());
    QVERIFY(failure->property("text").toString().contains("no free pool"));
    QCOMPARE(calls("Playback", "playerOn").size(), 1);
    const QImage shot = m_view->grabWindow();
    if (!shot.isNull())
        shot.save(QStringLiteral(ZYN_BINARY_ROOT "/desktop-stub-archive-failure.png"));

    QQuickItem *page = child("archivePage");
    click(child("archiveRetry"));
    QTRY_COMPARE(calls("Playback", "playerOn").size(), 2);
    QTRY_VERIFY(!page->property("starting").toBool());
    QMetaObject::invokeMethod(controller("Connection"), "serverOpenned", Q_ARG(int, 0));
    QTRY_COMPARE(calls("Playback", "playerOn").size(), 3);
    QTRY_VERIFY(!page->property("starting").toBool());

    // Without a failure the next server change starts nothing.
    playback->setProperty("failureText", QString());
    click(child("archiveRetry"));
    QTRY_VERIFY(!child("archiveFailure")->isVisible());
    QMetaObject::invokeMethod(controller("Connection"), "serverClosed", Q_ARG(int, 0));
    QTest::qWait(200);
    QCOMPARE(calls("Playback", "playerOn").size(), 4);

    // A start that fails outright is no empty archive either.
    playback->setProperty("startOk", false);
    click(child("tab0"));
    click(child("tab1"));
    QTRY_VERIFY(child("archiveFailure")->isVisible());
    QVERIFY(!child("archiveSourcesEmpty")->property("text").toString().contains("No archived sources"));
}

void TstDesktopDocuments::archiveStartHasALimit()
{
    load("main.qml", kMainControllers);
    controller("Playback")->setProperty("answers", false);
    child("archivePage")->setProperty("startTimeout", 500);
    click(child("tab1"));
    QTRY_VERIFY(child("archiveFailure") && child("archiveFailure")->isVisible());
    QVERIFY(child("archiveRetry")->isVisible());
}

// The sources are grouped under their computer's name, as on the Live page.
void TstDesktopDocuments::archiveSectionsNameTheirComputers()
{
    load("main.qml", kMainControllers);
    click(child("tab1"));
    QTRY_VERIFY(child("archiveSection"));
    QStringList titles;
    for (QQuickItem *section : items("archiveSection")) {
        if (section->isVisible())
            titles << section->property("text").toString();
    }
    QCOMPARE(titles, (QStringList{"Recording node 1 (node-1)", "node-2"}));
}

// Fifty user commands leave the device list its rows, and a long
// notification stays below the window's controls.
void TstDesktopDocuments::idBoundOnArchiveTiles_data()
{
    storedIdCases();
}

// An archived source whose id is beyond the bound, or not valid text, is
// neither put on a tile at the start nor when it is ticked, and the
// operator is told why: the id would go on every replay request.
void TstDesktopDocuments::idBoundOnArchiveTiles()
{
    QFETCH(QString, id);
    QFETCH(QString, reason);
    const bool kept = reason.isEmpty();
    load("main.qml", kMainControllers);
    QObject *playback = controller("Playback");
    playback->setProperty("sourceCount", 1);
    playback->setProperty("extraSources", QVariantList{ QVariantMap{
        { "id", id }, { "serverId", 0 }, { "type", "camera" }, { "name", "Odd" }, { "computer", "node-1" },
        { "srcType", "archive" }, { "sectionTitle", "node-1" }, { "fav", "node-1" }, { "checked", false },
        { "isActive", false } } });
    click(child("tab1"));
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = child("source_" + id)) != nullptr && row->isVisible());
    QTRY_COMPARE(child("archiveTile0")->property("status").toString(), QStringLiteral("open"));
    const auto shown = [this, id] {
        for (int i = 0; i < 4; ++i) {
            if (child(QString("archiveTile%1").arg(i))->property("deviceId").toString() == id)
                return true;
        }
        return false;
    };
    QTRY_COMPARE(shown(), kept);
    if (kept)
        return;

    click(row);
    const QString refusal = "\"Odd\" can't be put on an archive tile: " + reason;
    QTRY_VERIFY(notificationTexts().contains(refusal));
    QVERIFY(!shown());
    QVERIFY(!row->property("checked").toBool());
    for (const QVariant &call : calls("Channel", "open"))
        QVERIFY(call.toList().first().toString() != id);
}

void TstDesktopDocuments::commandsAndNotificationsLeaveRoom()
{
    load("main.qml", kMainControllers);
    controller("Device")->setProperty("commandCount", 50);
    QMetaObject::invokeMethod(controller("Device"), "updated", Q_ARG(int, 0));
    QQuickItem *list = child("deviceList");
    QTRY_VERIFY(child("command_cmd-50"));
    QTest::qWait(300); // laid out
    QQuickItem *panel = child("devicePanel");
    QVERIFY2(list->height() >= panel->height() / 2, qPrintable(QString::number(list->height())));
    QQuickItem *commands = child("commandArea");
    QVERIFY(commands && commands->height() > 0);
    QVERIFY2(commands->height() <= panel->height() / 4 + 1, qPrintable(QString::number(commands->height())));

    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QString("line %1 of a long notification").arg(i);
    for (int i = 0; i < 8; ++i)
        QMetaObject::invokeMethod(m_view->rootObject(), "showMessage", Q_ARG(QVariant, lines.join(QLatin1Char('\n'))),
                                  Q_ARG(QVariant, true));
    const qreal barBottom = child("exitButton")->mapToScene(QPointF(0, child("exitButton")->height())).y();
    QList<QQuickItem *> notes;
    QTRY_VERIFY(!(notes = items("notificationText")).isEmpty());
    QTest::qWait(300); // laid out
    notes = items("notificationText");
    for (QQuickItem *note : notes) {
        QVERIFY(note->property("text").toString().contains("line 60"));
        const qreal top = note->mapToScene(QPointF(0, 0)).y();
        QVERIFY2(top > barBottom, qPrintable(QString("%1 above %2").arg(top).arg(barBottom)));
    }
    const QImage shot = m_view->grabWindow();
    if (!shot.isNull())
        shot.save(QStringLiteral(ZYN_BINARY_ROOT "/desktop-stub-bounded.png"));
}

QTEST_MAIN(TstDesktopDocuments)
#include "tst_desktopdocuments.moc"

// Names and error texts that hold places of a message template ("%1",
// "%2") appear in the messages as they are, and the texts after them too.
void TstDesktopDocuments::placesInServerTextStayAsTheyAre()
{
    m_decoration = QStringLiteral("%1 %2 %L1 ");
    load("main.qml", kMainControllers);
    QQuickItem *tile = child("tile0");
    const QVariant camera = QVariantMap{{"id", "cam-2"}, {"serverId", 0}, {"type", "camera"},
                                        {"name", "%1 and %2 %L1"}, {"computer", "node-1"}, {"isPtz", true}};
    QMetaObject::invokeMethod(child("liveGrid"), "assign", Q_ARG(QVariant, 0), Q_ARG(QVariant, camera));
    QTRY_COMPARE(tile->property("status").toString(), QStringLiteral("open"));
    click(findItem(tile, "snapshotButton"));
    QTRY_VERIFY(!notificationTexts().isEmpty());
    QCOMPARE(notificationTexts().last(),
             QStringLiteral("Snapshot of \"%1 and %2 %L1\" saved as /snapshots/2026-12-17_10-00-00-000.png"));

    QMetaObject::invokeMethod(controller("Device"), "serverCommandExecuted", Q_ARG(int, 0), Q_ARG(QString, "cmd-1"),
                              Q_ARG(bool, false));
    QTRY_COMPARE(notificationTexts().size(), 2);
    QCOMPARE(notificationTexts().last(),
             QStringLiteral("The command \"%1 %2 %L1 Open gate\" of the server \"%1 %2 %L1 Simulator\" failed: "
                            "%1 %2 %L1 the gate is locked"));

    QMetaObject::invokeMethod(controller("Connection"), "serverError", Q_ARG(int, 0));
    QTRY_COMPARE(notificationTexts().size(), 3);
    QCOMPARE(notificationTexts().last(), QStringLiteral("Server \"%1 %2 %L1 Simulator\": connection failed"));
}

// A server whose session is up but whose device list could not be read is
// no open server: its row, the status bar and the empty device list say
// that it failed and why, until it opens again.
void TstDesktopDocuments::failedOpeningIsShownWithItsReason()
{
    load("main.qml", kMainControllers);
    QObject *connection = controller("Connection");
    controller("Device")->setProperty("all", QVariantList());
    QMetaObject::invokeMethod(controller("Device"), "updated", Q_ARG(int, 0));
    const QString reason = QStringLiteral("The device list could not be read: the reply was larger than 4194304 bytes");
    connection->setProperty("initFailure", reason);
    QMetaObject::invokeMethod(connection, "serverUpdated", Q_ARG(int, 0));

    QQuickItem *empty = child("deviceListEmpty");
    QVERIFY(empty);
    QTRY_COMPARE(empty->property("text").toString(), "The server \"Simulator\" failed: " + reason);
    QVERIFY(empty->isVisible());
    // Found anew each time: a reloaded list makes new items.
    const auto textOf = [this](const QString &name) {
        QQuickItem *item = child(name);
        return item ? item->property("text").toString() : QStringLiteral("(no %1)").arg(name);
    };
    QCOMPARE(textOf("serverStatus_0"), QStringLiteral("Simulator — ") + reason);
    click(child("tab3"));
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = child("server_0")) && row->isVisible());
    QCOMPARE(findItem(row, "serverState")->property("text").toString(), QStringLiteral("error — ") + reason);
    const QImage shot = m_view->grabWindow();
    if (!shot.isNull())
        shot.save(QStringLiteral(ZYN_BINARY_ROOT "/desktop-stub-failed-opening.png"));

    // Opened again: an open server, and no word of the old failure.
    connection->setProperty("initFailure", QString());
    QMetaObject::invokeMethod(connection, "serverUpdated", Q_ARG(int, 0));
    QTRY_COMPARE(findItem(child("server_0"), "serverState")->property("text").toString(), QStringLiteral("open"));
    QCOMPARE(textOf("serverStatus_0"), QStringLiteral("Simulator"));
    click(child("tab0"));
    QTRY_VERIFY(child("deviceListEmpty")->property("text").toString().startsWith("The server \"Remote site\""));
}

// A failed page shows its error text, never "No events.", and is asked for
// again by the retry button and when its server's state changes.
void TstDesktopDocuments::journalFailureIsShownAndRetried()
{
    load("main.qml", kMainControllers);
    QObject *journal = controller("Journal");
    journal->setProperty("failWith", "journal store <b>offline</b>");
    click(child("tab2"));
    QQuickItem *failure = nullptr;
    QTRY_VERIFY((failure = child("journalFailure")) && failure->isVisible());
    QVERIFY(failure->property("text").toString().contains("journal store <b>offline</b>"));
    QVERIFY(!child("journalState")->isVisible());
    QVERIFY(child("journalRetry")->isVisible());

    journal->setProperty("failWith", "");
    click(child("journalRetry"));
    QTRY_COMPARE(journalRows("text"), QStringList{ "Motion 1" });
    QVERIFY(!failure->isVisible());
    QCOMPARE(journal->property("calls").toList().last().toMap().value("name").toString(), QStringLiteral("pullAgain"));

    // The next state change of the computer's server tries again.
    journal->setProperty("failWith", "server restarting");
    click(child("journalSearchButton"));
    QTRY_VERIFY(failure->isVisible());
    QVERIFY(failure->property("text").toString().contains("server restarting"));
    journal->setProperty("failWith", "");
    QMetaObject::invokeMethod(journal, "updated", Q_ARG(int, 1));
    QTest::qWait(100);
    QVERIFY(failure->isVisible());
    QMetaObject::invokeMethod(journal, "updated", Q_ARG(int, 0));
    QTRY_COMPARE(journalRows("text"), QStringList{ "Motion 3" });
    QVERIFY(!failure->isVisible());
}

// Polling answers come while a page is asked for: only that page's answer
// ends the wait and tells whether more pages exist.
void TstDesktopDocuments::journalWaitsForItsOwnPage()
{
    load("main.qml", kMainControllers);
    QObject *journal = controller("Journal");
    journal->setProperty("answerAtOnce", false);
    journal->setProperty("pageEvents", 50);
    click(child("tab2"));
    QQuickItem *page = child("journalPage");
    QTRY_VERIFY(page->property("loading").toBool());
    QMetaObject::invokeMethod(journal, "poll", Q_ARG(QVariant, QVariantList()));
    QVERIFY(page->property("loading").toBool());
    QMetaObject::invokeMethod(journal, "answerHistory");
    QCOMPARE(journalRows("text").size(), 50);
    QVERIFY(!page->property("loading").toBool());
    QVERIFY(page->property("moreAvailable").toBool());
    QCOMPARE(child("journalState")->property("text").toString(), QString());

    // The next page: a short one is the last.
    QMetaObject::invokeMethod(page, "nextPage");
    QVERIFY(page->property("loading").toBool());
    QMetaObject::invokeMethod(journal, "poll", Q_ARG(QVariant, QVariantList()));
    QVERIFY(page->property("loading").toBool());
    QVERIFY(page->property("moreAvailable").toBool());
    journal->setProperty("pageEvents", 10);
    QMetaObject::invokeMethod(journal, "answerHistory");
    QVERIFY(!page->property("moreAvailable").toBool());
    QCOMPARE(child("journalState")->property("text").toString(), QStringLiteral("60 events, no more."));
}

// Every search of the operator asks for the first page: the same query asked
// again would otherwise give the page after the one shown.
void TstDesktopDocuments::journalSearchStartsFromTheNewest()
{
    load("main.qml", kMainControllers);
    QObject *journal = controller("Journal");
    click(child("tab2"));
    QTRY_COMPARE(journalRows("text").size(), 1);
    child("journalFrom")->setProperty("text", "2026-12-01 00:00");
    child("journalTo")->setProperty("text", "2026-12-02 00:00");
    for (int search = 0; search < 2; ++search) {
        click(child("journalSearchButton"));
        QTRY_COMPARE(journalRows("text").size(), 1);
    }
    QStringList names;
    for (const QVariant &call : journal->property("calls").toList())
        names << call.toMap().value("name").toString();
    QCOMPARE(names, (QStringList{ "restartHistory", "pull", "restartHistory", "pullFilters", "restartHistory",
                                  "pullFilters" }));
}

void TstDesktopDocuments::journalNewEventsComeNewestFirst_data()
{
    QTest::addColumn<QStringList>("seconds");
    QTest::addColumn<QStringList>("shown");
    // The view hands one answer's events oldest first; of two answers taken
    // at once, the later one comes first.
    QTest::newRow("one answer") << QStringList{ "01", "02", "03" } << QStringList{ "03", "02", "01" };
    QTest::newRow("two answers at once") << QStringList{ "05", "06", "03", "04" }
                                         << QStringList{ "06", "05", "04", "03" };
}

void TstDesktopDocuments::journalNewEventsComeNewestFirst()
{
    QFETCH(QStringList, seconds);
    QFETCH(QStringList, shown);
    QVERIFY(openJournal());
    QTRY_COMPARE(journalRows("text").size(), 1);
    QVariantList fresh;
    for (const QString &second : seconds)
        fresh << QVariantMap{ { "id", "" }, { "time", "17.12.26 10:00:" + second }, { "text", second },
                              { "type", "Info" }, { "isoDate", "2026-12-17T10:00:" + second + ".000" },
                              { "deviceId", "cam-1" }, { "serverId", 0 }, { "computerId", "node-1" },
                              { "key", second } };
    QMetaObject::invokeMethod(controller("Journal"), "poll", Q_ARG(QVariant, fresh));
    QCOMPARE(journalRows("text"), shown + QStringList{ "Motion 0" });
    // A later answer goes above them.
    const QVariant later = QVariantList{ QVariantMap{ { "text", "later" }, { "deviceId", "cam-1" },
                                                      { "isoDate", "2026-12-17T10:00:09.000" }, { "serverId", 0 },
                                                      { "computerId", "node-1" }, { "key", "later" } } };
    QMetaObject::invokeMethod(controller("Journal"), "poll", Q_ARG(QVariant, later));
    QCOMPARE(journalRows("text").first(), QStringLiteral("later"));
}

// Subjects read by their names where the client knows the device; the
// categories in the order of their numbers.
void TstDesktopDocuments::journalNamesSubjectsAndOrdersCategories()
{
    load("main.qml", kMainControllers);
    controller("Journal")->setProperty("pageEvents", 2);
    click(child("tab2"));
    QTRY_COMPARE(journalRows("subject"), (QStringList{ "Entrance", "cam-9" }));
    QCOMPARE(journalRows("deviceId"), (QStringList{ "cam-1", "cam-9" }));
    QTRY_VERIFY(child("journalCategory_10"));
    QList<QQuickItem *> boxes;
    for (const char *id : { "1", "2", "5", "10" })
        boxes << child(QString("journalCategory_") + id);
    for (int i = 1; i < boxes.size(); ++i)
        QVERIFY2(boxes[i - 1]->mapToScene(QPointF()).x() < boxes[i]->mapToScene(QPointF()).x(),
                 qPrintable(boxes[i]->objectName()));
}

void TstDesktopDocuments::journalListsEachNewEventOfItsComputerOnce_data()
{
    QTest::addColumn<QVariantMap>("event");
    QTest::addColumn<bool>("listed");
    // The computer shown is node-1 of server 0; its first page holds the
    // event keyed "history 0".
    const QVariantMap fresh{ { "text", "fresh" }, { "deviceId", "cam-1" }, { "isoDate", "2026-12-17T10:00:09.000" },
                             { "serverId", 0 }, { "computerId", "node-1" }, { "key", "k1" } };
    auto with = [&fresh](const char *key, const QVariant &value) {
        QVariantMap event = fresh;
        event.insert(key, value);
        return event;
    };
    QTest::newRow("new") << fresh << true;
    QTest::newRow("in the page shown") << with("key", "history 0") << false;
    QTest::newRow("of another server's same computer") << with("serverId", 1) << false;
    QTest::newRow("of another computer") << with("computerId", "node-2") << false;
}

// New events of the computer shown go on top once, whether they came in a
// page or among the new events before; those of any other computer never.
void TstDesktopDocuments::journalListsEachNewEventOfItsComputerOnce()
{
    QFETCH(QVariantMap, event);
    QFETCH(bool, listed);
    QVERIFY(openJournal());
    QTRY_COMPARE(journalRows("text"), QStringList{ "Motion 0" });
    for (int twice = 0; twice < 2; ++twice) {
        QMetaObject::invokeMethod(controller("Journal"), "poll", Q_ARG(QVariant, QVariantList{ event }));
        QCOMPARE(journalRows("text"), listed ? QStringList({ "fresh", "Motion 0" }) : QStringList{ "Motion 0" });
    }
}

// Two servers know the computer node-1: the box names each computer's server
// and lists them by server and name; the computer chosen stays chosen when
// the lists are read again, and while it is gone the page says so and shows
// none of its events, until it is back and read again.
void TstDesktopDocuments::journalKeepsTheChosenComputerOfItsServer()
{
    load("main.qml", kMainControllers);
    QObject *devices = controller("Device");
    const QVariantList inventory = devices->property("all").toList();
    auto computer = [](int serverId, const char *id, const char *name) {
        return QVariantMap{ { "id", id }, { "serverId", serverId }, { "type", "computer" }, { "name", name },
                            { "computer", id }, { "kind", 8 } };
    };
    const QVariantList remote{ computer(1, "node-1", "Tower"), computer(0, "node-10", "Alpha") };
    devices->setProperty("all", inventory + remote);
    click(child("tab2"));
    QQuickItem *page = child("journalPage");
    QQuickItem *box = child("journalComputer");
    auto boxTexts = [page] { return listRows(page, "computers", "text"); };
    QTRY_COMPARE(boxTexts(), (QStringList{ "Simulator · Alpha (node-10)", "Simulator · Recording node 1 (node-1)",
                                           "Remote site · Tower (node-1)" }));
    QTRY_COMPARE(calls("Journal", "pull").size(), 1);
    QCOMPARE(calls("Journal", "pull").last().toList(), (QVariantList{ 0, "node-10" }));
    QTRY_COMPARE(journalRows("text"), QStringList{ "Motion 0" });
    QMetaObject::invokeMethod(page, "choose", Q_ARG(QVariant, 1));
    QTRY_COMPARE(calls("Journal", "pull").last().toList(), (QVariantList{ 0, "node-1" }));
    QTRY_COMPARE(journalRows("text"), QStringList{ "Motion 1" });

    // Another server's lists are read again.
    QMetaObject::invokeMethod(devices, "updated", Q_ARG(int, 1));
    QCOMPARE(box->property("displayText").toString(), QStringLiteral("Simulator · Recording node 1 (node-1)"));
    QCOMPARE(journalRows("text"), QStringList{ "Motion 1" });

    // Its server closes.
    devices->setProperty("all", QVariantList{ remote.first() });
    QMetaObject::invokeMethod(devices, "updated", Q_ARG(int, 0));
    QCOMPARE(box->property("currentIndex").toInt(), -1);
    QCOMPARE(box->property("displayText").toString(),
             QStringLiteral("Not available: Simulator · Recording node 1 (node-1)"));
    QVERIFY(journalRows("text").isEmpty());
    QVERIFY(child("journalState")->property("text").toString().startsWith("This computer is not listed now"));
    // New events of another computer find no place.
    const QVariant tower = QVariantList{ QVariantMap{ { "text", "tower" }, { "serverId", 1 }, { "computerId", "node-1" } } };
    QMetaObject::invokeMethod(controller("Journal"), "poll", Q_ARG(QVariant, tower));
    QVERIFY(journalRows("text").isEmpty());

    // It is back.
    devices->setProperty("all", inventory + remote);
    QMetaObject::invokeMethod(devices, "updated", Q_ARG(int, 0));
    QCOMPARE(box->property("displayText").toString(), QStringLiteral("Simulator · Recording node 1 (node-1)"));
    QTRY_COMPARE(journalRows("text"), QStringList{ "Motion 2" });
    QCOMPARE(calls("Journal", "pull").last().toList(), (QVariantList{ 0, "node-1" }));
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join('\n')));
}

// The warning categories as the journal lists them: by their numbers.
void TstDesktopDocuments::settingsListWarningCategoriesByNumber()
{
    load("main.qml", kMainControllers);
    click(child("tab4"));
    QTRY_VERIFY(child("warning_10"));
    QVERIFY(inReadingOrder({ "warning_1", "warning_2", "warning_5", "warning_10" }));
}

void TstDesktopDocuments::idBoundOnWarningCategories_data()
{
    storedIdCases();
}

// A category whose id the settings can't keep as it is can't be ticked, and
// the operator is told why; the ticks that were there stay.
void TstDesktopDocuments::idBoundOnWarningCategories()
{
    QFETCH(QString, id);
    QFETCH(QString, reason);
    const bool kept = reason.isEmpty();
    load("main.qml", kMainControllers);
    controller("Journal")->setProperty("extraCategories", QVariantList{ QVariantMap{ { "id", id }, { "name", "Odd" } } });
    click(child("tab4"));
    QQuickItem *box = nullptr;
    QTRY_VERIFY((box = child("warning_" + id)) != nullptr && box->isVisible());
    click(child("warning_5"));
    QTRY_VERIFY(controller("Config")->property("values").toMap().value("Journal.Warning.Categories").toString().contains("\"5\""));

    click(box);
    const QString refusal = "The category \"Odd\" can't raise warnings: " + reason;
    if (kept) {
        QTRY_VERIFY(controller("Config")->property("values").toMap().value("Journal.Warning.Categories").toString().contains(id));
    } else {
        QTRY_VERIFY(notificationTexts().contains(refusal));
        QVERIFY(!controller("Config")->property("values").toMap().value("Journal.Warning.Categories").toString().contains(id));
    }
    QCOMPARE(box->property("checked").toBool(), kept);
    QCOMPARE(notificationTexts().contains(refusal), !kept);
    QVERIFY(child("warning_5")->property("checked").toBool());
}

// A server's failure is no longer shown once the server has opened; the
// other notifications stay.
void TstDesktopDocuments::serverFailureGoesWhenItOpens()
{
    load("main.qml", kMainControllers);
    QObject *connection = controller("Connection");
    QMetaObject::invokeMethod(m_view->rootObject(), "showMessage", Q_ARG(QVariant, "Snapshot saved"),
                              Q_ARG(QVariant, false));
    QMetaObject::invokeMethod(connection, "serverError", Q_ARG(int, 1));
    const QStringList both{ "Snapshot saved", "Server \"1\": 503 Service unavailable" };
    QTRY_COMPARE(notificationTexts(), both);
    // Another server opening changes nothing.
    QMetaObject::invokeMethod(connection, "serverOpenned", Q_ARG(int, 0));
    QCOMPARE(notificationTexts(), both);
    QMetaObject::invokeMethod(connection, "serverOpenned", Q_ARG(int, 1));
    QCOMPARE(notificationTexts(), QStringList{ "Snapshot saved" });
}

void TstDesktopDocuments::warningsNameTheirServer_data()
{
    QTest::addColumn<QString>("otherState");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one server open") << "error" << "Warning · 17.12.26 10:00:05\nDisk full";
    QTest::newRow("two servers open") << "active" << "Remote site · Warning · 17.12.26 10:00:05\nDisk full";
}

// Warnings name their server once more than one server is open.
void TstDesktopDocuments::warningsNameTheirServer()
{
    QFETCH(QString, otherState);
    QFETCH(QString, shown);
    load("main.qml", kMainControllers);
    m_view->rootObject()->setProperty("isShow", true);
    QObject *connection = controller("Connection");
    QVariantList servers = connection->property("list").toList();
    QVariantMap other = servers.at(1).toMap();
    other.insert("state", otherState);
    servers[1] = other;
    connection->setProperty("list", servers);
    const QVariantMap warning{ { "time", "17.12.26 10:00:05" }, { "type", "Warning" }, { "text", "Disk full" },
                               { "isoDate", "2026-12-17T10:00:05.000" }, { "serverId", 1 }, { "computerId", "node-1" },
                               { "deviceId", "cam-1" }, { "key", "w" } };
    QMetaObject::invokeMethod(controller("Journal"), "warn", Q_ARG(QVariant, QVariantList{ warning }));
    QTRY_COMPARE(notificationTexts(), QStringList{ shown });
}

void TstDesktopDocuments::snapshotReportsItsOutcome_data()
{
    QTest::addColumn<QString>("failWith");
    QTest::addColumn<QString>("noteWith");
    QTest::addColumn<QString>("message");
    QTest::newRow("saved") << "" << "" << "Snapshot of \"Parking\" saved as /snapshots/2026-12-17_10-00-00-000.png";
    QTest::newRow("not saved") << "\"/proc/x.png\" could not be written: <b>Permission</b> denied" << ""
                               << "Snapshot of \"Parking\" not saved: \"/proc/x.png\" could not be written: <b>Permission</b> denied";
    QTest::newRow("saved in place of a folder that is gone")
        << "" << "The snapshot folder \"/media/%1 usb\" does not exist."
        << "Snapshot of \"Parking\" saved as /snapshots/2026-12-17_10-00-00-000.png. "
           "The snapshot folder \"/media/%1 usb\" does not exist.";
}

// The message names the file really written, or says that none was, and
// why the chosen folder was not used.
void TstDesktopDocuments::snapshotReportsItsOutcome()
{
    QFETCH(QString, failWith);
    QFETCH(QString, noteWith);
    QFETCH(QString, message);
    load("main.qml", kMainControllers);
    showParkingInFirstTile();
    QQuickItem *tile = child("tile0");
    QTRY_COMPARE(tile->property("status").toString(), QStringLiteral("open"));
    // The tile's stand-in provider.
    QObject *provider = nullptr;
    for (QObject *object : tile->findChildren<QObject *>()) {
        if (object->metaObject()->indexOfProperty("failWith") >= 0)
            provider = object;
    }
    QVERIFY(provider);
    provider->setProperty("failWith", failWith);
    provider->setProperty("noteWith", noteWith);
    click(findItem(tile, "snapshotButton"));
    QTRY_COMPARE(notificationTexts(), QStringList{ message });
}

// The settings page shows the stored values, loading the window writes none
// of them back, and each control stores its value in the text the shell and
// the view controllers read.
void TstDesktopDocuments::settingsPageShowsAndStoresTheSettings()
{
    const QString warnings = QStringLiteral("[\n    \"5\"\n]\n");
    m_presets = { { "Video.Common.ShowInTray", "false" }, { "Video.Common.RecvDataInTray", "true" },
                  { "Video.Common.FullScreenOnMaximize", "true" }, { "Video.Common.OverAll", "false" },
                  { "Video.Snapshot.Path", "/tmp/shots" }, { "Video.Snapshot.Format", "png" },
                  { "Video.Snapshot.Quality", 55 }, { "Journal.Warning.Categories", warnings } };
    const QVariantMap presets = m_presets;
    load("main.qml", kMainControllers);
    QObject *config = controller("Config");
    auto stored = [config](const char *key) { return config->property("values").toMap().value(key); };
    for (auto it = presets.cbegin(); it != presets.cend(); ++it)
        QCOMPARE(stored(qPrintable(it.key())), it.value());

    click(child("tab4"));
    QTRY_VERIFY(child("warning_5"));
    // Room for the whole page, so that every control can be clicked.
    m_view->resize(1280, 1200);
    QCOMPARE(child("showInTray")->property("checked").toBool(), false);
    QCOMPARE(child("hideToTray")->property("checked").toBool(), true);
    QCOMPARE(child("fullScreenOnMaximize")->property("checked").toBool(), true);
    QCOMPARE(child("stayOnTop")->property("checked").toBool(), false);
    QCOMPARE(child("snapshotPathField")->property("text").toString(), QStringLiteral("/tmp/shots"));
    QCOMPARE(child("snapshotFormat")->property("currentText").toString(), QStringLiteral("png"));
    QCOMPARE(child("snapshotQuality")->property("value").toInt(), 55);
    QCOMPARE(child("warning_5")->property("checked").toBool(), true);
    QCOMPARE(child("warning_2")->property("checked").toBool(), false);

    click(child("showInTray"));
    QTRY_COMPARE(stored("Video.Common.ShowInTray").toString(), QStringLiteral("true"));
    click(child("fullScreenOnMaximize"));
    QTRY_COMPARE(stored("Video.Common.FullScreenOnMaximize").toString(), QStringLiteral("false"));
    QCOMPARE(child("fullScreenOnMaximize")->property("checked").toBool(), false);
    click(child("warning_2"));
    QTRY_COMPARE(stored("Journal.Warning.Categories").toString(), QStringLiteral("[\n    \"5\",\n    \"2\"\n]\n"));
    click(child("warning_5"));
    QTRY_COMPARE(stored("Journal.Warning.Categories").toString(), QStringLiteral("[\n    \"2\"\n]\n"));
    QCOMPARE(child("warning_5")->property("checked").toBool(), false);

    // The stay-on-top box and the top bar's button show one setting.
    QSignalSpy overAll(m_view->rootObject(), SIGNAL(overAll(bool)));
    click(child("stayOnTop"));
    QTRY_COMPARE(stored("Video.Common.OverAll").toString(), QStringLiteral("true"));
    QCOMPARE(overAll.count(), 1);
    QCOMPARE(overAll.at(0).at(0).toBool(), true);
    QCOMPARE(child("stayOnTopButton")->property("checked").toBool(), true);

    // A restart opens the window again on this tab.
    QSignalSpy restart(m_view->rootObject(), SIGNAL(restart()));
    click(child("restartButton"));
    QCOMPARE(restart.count(), 1);
    QCOMPARE(stored("Video.Quor.Window.ReloadTab").toInt(), 4);
    QVERIFY2(config->property("failures").toList().isEmpty(),
             qPrintable(config->property("failures").toStringList().join(", ")));
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join('\n')));
}
