#include "serverfixture.h"
#include "simulatorprocess.h"
#include "trayhost.h"
#include "x11windows.h"

#include "core/common/configuration.h"
#include "video/app/applicationcontroller.h"
#include "video/app/applications/quor/quorvideoapplication.h"
#include "video/view/journalviewcontroller.h"
#include "video/view/vorlanquickview.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QQmlContext>
#include <QQuickItem>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <QtTest>

// The QML shell with real windows on the test's X server, under a window
// manager, on a test entry document whose root object the tests steer. A
// tray host runs where a test needs the desktop's tray.
namespace {

const char *const kDocument = "qrc:/shelltest/main.qml";
// Generous bounds: the window tests must pass on a loaded two-core machine.
// Each wait ends as soon as the state it waits for is reached.
constexpr int kWaitMs = 30000;

// Records the tray balloons, and shows them where a test asks for the real
// ones.
class TestShell : public QuorVideoApplication
{
public:
    explicit TestShell(const QString &source = QLatin1String(kDocument)) : QuorVideoApplication(source) {}
    QStringList messages;
    bool showsBalloons = false;

protected:
    void showTrayMessage(const QString &title, const QString &text) override
    {
        messages << title + "|" + text;
        if (showsBalloons)
            QuorVideoApplication::showTrayMessage(title, text);
    }
};

void setString(const char *key, const QString &value)
{
    qSharedPointerDynamicCast<StringConfigParam>(Configuration::instance()->getParam(key))->setValue(value);
}

void setNumber(const char *key, int value)
{
    qSharedPointerDynamicCast<NumericConfigParam>(Configuration::instance()->getParam(key))->setValue(value);
}

int number(const char *key)
{
    return qSharedPointerDynamicCast<NumericConfigParam>(Configuration::instance()->getParam(key))->value();
}

// What the window gets when the window manager reports that its state
// changed from old to the states it has. Only the event: setting the states
// would ask the window manager for them, and Qt maps a minimised window to
// ask for that, so the program would see it restored and minimised anew.
void reportChangeFrom(QWindow *window, Qt::WindowStates old)
{
    QWindowStateChangeEvent event(old);
    QCoreApplication::sendEvent(window, &event);
}

// The operator at the X server: the pointer, and the window manager's
// commands that a title bar or a task list gives.
bool xdotool(const QStringList &arguments)
{
    return QProcess::execute("xdotool", arguments) == 0;
}

bool clickAt(const QPoint &global, int button)
{
    return xdotool({ "mousemove", QString::number(global.x()), QString::number(global.y()), "click",
                     QString::number(button) });
}

// The windows Qt embeds in the tray for its icons, the ones it is making
// anew included.
QList<quint32> trayIconWindows()
{
    QList<quint32> windows;
    for (QWindow *window : QGuiApplication::allWindows()) {
        if (window->objectName() == QLatin1String("QSystemTrayIconSysWindow") && window->handle())
            windows << quint32(window->winId());
    }
    return windows;
}

// The window Qt embeds in the tray for the icon; 0 while it has none.
quint32 trayIconWindow()
{
    const QList<quint32> windows = trayIconWindows();
    return windows.isEmpty() ? 0 : windows.first();
}

// Where the shell's tray icon lies, embedded in the tray at the bottom of the
// screen; null while it lies elsewhere. Its place alone does not tell: an
// icon whose tray went is left on the screen where it was.
QRect trayIconPlace(QSystemTrayIcon *icon, const TrayHost &host)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect tray(screen.left(), screen.bottom() + 1 - TrayHost::Height, screen.width(), TrayHost::Height);
    const QRect place = icon ? icon->geometry() : QRect();
    return !place.isEmpty() && tray.contains(place) && host.holds(trayIconWindow()) ? place : QRect();
}

bool trayIconShown(QSystemTrayIcon *icon, const TrayHost &host)
{
    return !trayIconPlace(icon, host).isNull();
}

// The tray's balloon on the screen: its title and text; none while no balloon
// shows.
QWidget *balloon()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QBalloonTip") == 0 && widget->isVisible())
            return widget;
    }
    return nullptr;
}

QStringList balloonTexts()
{
    QStringList texts;
    if (QWidget *shown = balloon()) {
        for (QLabel *label : shown->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
    }
    return texts;
}

bool addWarning(SimulatorProcess &sim, const QString &text)
{
    return sim.control("POST", "journal/event",
                       { { "computer", "node-1" }, { "category", "5" }, { "text", text }, { "subject", "cam-1" } })
        .isObject();
}

void saveScreen(const QString &name)
{
    const QImage shot = X11Windows::grabScreen();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QStringLiteral(ZYN_BINARY_ROOT "/shell-") + name + ".png"));
}

} // namespace

Q_DECLARE_METATYPE(TrayHost::Ids)

class TestQuorShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void decodedSizeFromScreen();
    void storedGeometryShown_data();
    void storedGeometryShown();
    void firstStartCentredWithItsFrameOnScreen();
    void visibleGeometry_data();
    void visibleGeometry();
    void closeRequest_data();
    void closeRequest();
    void closeWithoutDocument();
    void minimiseToTrayAndBack_data();
    void minimiseToTrayAndBack();
    void trayMenuStaysOnScreen();
    void trayStartsAroundTheProgram_data();
    void trayStartsAroundTheProgram();
    void trayRestarts_data();
    void trayRestarts();
    void trayContextTwiceThenExit();
    void fullScreenRequests();
    void overAllFromSettings();
    void destroyedOnceAfterDestroy();
    void restartAfterQmlHandler();
    void notificationsWhileHidden();
    void trayWarningsNameTheirServer();
    void trayWarningsComeTogether();

private:
    TestShell *build(const QString &source = QLatin1String(kDocument));
    void destroyShell();
    QQuickItem *root() const { return m_shell->view()->rootObject(); }
    // The shell's journal view, with the simulator's warning category set
    // to raise notifications.
    JournalViewController *warningJournal() const;

    // Waits until the shell's icon lies in the tray and stays there.
    bool waitForTrayIcon() const;
    // Where the icon and the tray are, for a failure message.
    QString trayPlaces() const;

    TestShell *m_shell = nullptr;
    TrayHost m_tray;
};

void TestQuorShell::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == "xcb", "runs on an X server (the XVFB option of the test)");
    ServerFixture::loadSettings("shelltest");
    // Registers the shell's settings so the tests can set them up front.
    TestShell registering;
    Configuration::instance()->createStringParam("Video.Common.ShowInTray", "true", "Show in tray", QString(), true);
}

void TestQuorShell::init()
{
    setString("Video.Common.ShowInTray", "true");
    setString("Video.Common.OverAll", "false");
    setNumber("Common.Application.Pos.X", 0);
    setNumber("Common.Application.Pos.Y", 0);
    setNumber("Common.Application.Size.Width", 1024);
    setNumber("Common.Application.Size.Height", 768);
}

TestShell *TestQuorShell::build(const QString &source)
{
    m_shell = new TestShell(source);
    m_shell->create();
    m_shell->init();
    m_shell->show();
    return m_shell;
}

JournalViewController *TestQuorShell::warningJournal() const
{
    qSharedPointerDynamicCast<ByteArrayConfigParam>(Configuration::instance()->getParam("Journal.Warning.Categories"))
        ->setValue("[\"5\"]");
    return qobject_cast<JournalViewController *>(
        m_shell->view()->rootContext()->contextProperty("ViewControllerJournal").value<QObject *>());
}

QString TestQuorShell::trayPlaces() const
{
    auto place = [](const QRect &r) { return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
    const QSystemTrayIcon *icon = m_shell ? m_shell->trayIcon() : nullptr;
    const QList<quint32> windows = trayIconWindows();
    const quint32 iconWindow = windows.value(0);
    QString text = "icon at " + (icon ? place(icon->geometry()) : QString("(none)")) + ", tray at "
        + place(m_tray.geometry())
        + QString(", icon window 0x%1 %2 the tray whose selection window is 0x%3")
              .arg(iconWindow, 0, 16)
              .arg(m_tray.holds(iconWindow) ? "inside" : "not inside")
              .arg(X11Windows::selectionOwner("_NET_SYSTEM_TRAY_S0"), 0, 16);
    for (quint32 window : windows)
        text += "; Qt's icon window " + QString::fromLatin1(X11Windows::describe(window));
    return text;
}

// The tray lays its icons out anew as one comes: its panel grows towards the
// left and the icon follows a moment later, for a moment partly off the
// screen. The icon counts as shown once it has kept its place for a while,
// where a click then finds it. One look per round: QTRY_VERIFY looks once
// more after its loop, and when that look catches the icon moving it fails
// with its timeout plus one step "would have been sufficient", however soon
// the icon came.
bool TestQuorShell::waitForTrayIcon() const
{
    constexpr int kSettleMs = 250;
    QRect last;
    QElapsedTimer unchanged;
    return QTest::qWaitFor(
        [&] {
            const QRect place = trayIconPlace(m_shell ? m_shell->trayIcon() : nullptr, m_tray);
            if (place != last || !unchanged.isValid()) {
                last = place;
                unchanged.start();
            }
            return !place.isNull() && unchanged.elapsed() >= kSettleMs;
        },
        kWaitMs);
}

void TestQuorShell::destroyShell()
{
    QSignalSpy gone(m_shell, &Application::destroyed);
    m_shell->destroy();
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 10000);
    delete m_shell;
    m_shell = nullptr;
}

void TestQuorShell::cleanup()
{
    if (m_shell)
        destroyShell();
    // After the tray icon is gone, so that nothing is left embedded in it;
    // the next test finds the whole screen free again.
    if (m_tray.isRunning()) {
        m_tray.stop();
        QScreen *screen = QGuiApplication::primaryScreen();
        QTRY_COMPARE_WITH_TIMEOUT(screen->availableGeometry(), screen->geometry(), kWaitMs);
    }
}

void TestQuorShell::decodedSizeFromScreen()
{
    QCOMPARE(QGuiApplication::primaryScreen()->availableSize(), QSize(1920, 1040));
    TestShell shell;
    // Whatever the file held before.
    shell.create();
    QCOMPARE(number("Video.Decompress.Width"), 1066);
    QCOMPARE(number("Video.Decompress.Height"), 577);
    m_shell = nullptr;
    QSignalSpy gone(&shell, &Application::destroyed);
    shell.destroy();
    QTRY_COMPARE(gone.count(), 1);
}

void TestQuorShell::storedGeometryShown_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("shown");
    QTest::newRow("on screen") << QRect(100, 80, 700, 500) << QRect(100, 80, 700, 500);
    QTest::newRow("monitor unplugged") << QRect(2500, 300, 700, 500) << QRect(0, 0, 700, 500);
    QTest::newRow("larger than the screen") << QRect(10, 20, 2400, 1200) << QRect(10, 20, 1920, 1040);
}

void TestQuorShell::storedGeometryShown()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, shown);
    setNumber("Common.Application.Pos.X", stored.x());
    setNumber("Common.Application.Pos.Y", stored.y());
    setNumber("Common.Application.Size.Width", stored.width());
    setNumber("Common.Application.Size.Height", stored.height());
    build();
    QTRY_VERIFY(m_shell->view()->isExposed());
    QCOMPARE(m_shell->view()->geometry(), shown);
    QVERIFY(root()->property("isShow").toBool());
    QVERIFY(root()->property("inited").toBool());
    QVERIFY(root()->property("initedStatus").toBool());
}

// With no stored position the window opens in the middle of the screen's
// free area, so the window manager's frame and title bar lie on the screen;
// the title names the program.
void TestQuorShell::firstStartCentredWithItsFrameOnScreen()
{
    for (const char *key : { "Common.Application.Pos.X", "Common.Application.Pos.Y" })
        QVERIFY(Configuration::instance()->resetParam(key));
    build();
    VorlanQuickView *view = m_shell->view();
    const quint32 window = quint32(view->winId());
    QTRY_COMPARE_WITH_TIMEOUT(X11Windows::wmState(window), X11Windows::Normal, kWaitMs);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(area, QRect(0, 0, 1920, 1040));
    QTRY_COMPARE_WITH_TIMEOUT(X11Windows::geometry(window), QRect(448, 136, 1024, 768), kWaitMs);
    const QRect frame = X11Windows::frameGeometry(window);
    QVERIFY2(frame.height() > 768 && area.contains(frame), qPrintable(QString("frame at %1,%2 %3x%4")
                                                                       .arg(frame.x()).arg(frame.y())
                                                                       .arg(frame.width()).arg(frame.height())));
    QCOMPARE(X11Windows::name(window), QByteArray("Vorlan Mirel"));
    saveScreen("first-start");
}

void TestQuorShell::visibleGeometry_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("first screen") << QRect(50, 60, 800, 600) << QRect(50, 60, 800, 600);
    QTest::newRow("second screen") << QRect(2000, 60, 800, 600) << QRect(2000, 60, 800, 600);
    QTest::newRow("partly on a screen") << QRect(-300, 100, 800, 600) << QRect(-300, 100, 800, 600);
    QTest::newRow("no screen") << QRect(5000, 4000, 800, 600) << QRect(0, 0, 800, 600);
    QTest::newRow("too large for its screen") << QRect(1930, 0, 1800, 1200) << QRect(1930, 0, 1280, 1024);
    QTest::newRow("too large, no screen") << QRect(-5000, 0, 3000, 2000) << QRect(0, 0, 1920, 1040);
}

void TestQuorShell::visibleGeometry()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, expected);
    const QList<QRect> areas = { QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024) };
    QCOMPARE(QuorVideoApplication::visibleGeometry(stored, areas, areas.first()), expected);
}

void TestQuorShell::closeRequest_data()
{
    QTest::addColumn<bool>("veto");
    QTest::newRow("exit left true") << false;
    QTest::newRow("exit set back to false") << true;
}

void TestQuorShell::closeRequest()
{
    QFETCH(bool, veto);
    build();
    root()->setProperty("vetoExit", veto);
    QTRY_VERIFY(m_shell->view()->isExposed());
    m_shell->view()->setPosition(150, 120);
    QTRY_COMPARE(m_shell->view()->position(), QPoint(150, 120));
    QVERIFY(m_shell->trayIcon());
    QFile::remove(Configuration::instance()->fileName());

    QSignalSpy exit(m_shell, &Application::exit);
    QSignalSpy closeRequests(m_shell->view(), &VorlanQuickView::tryClose);
    m_shell->view()->close();
    QCOMPARE(closeRequests.count(), 1);
    QCOMPARE(root()->property("exitRequests").toInt(), 1);

    QCOMPARE(exit.count(), veto ? 0 : 1);
    QCOMPARE(m_shell->view()->isVisible(), true);
    QCOMPARE(m_shell->trayIcon() != nullptr, veto);
    QCOMPARE(number("Common.Application.Pos.X"), veto ? 0 : 150);
    QCOMPARE(number("Common.Application.Pos.Y"), veto ? 0 : 120);
    // Both ways the settings file is written.
    QVERIFY(QFile::exists(Configuration::instance()->fileName()));
}

void TestQuorShell::closeWithoutDocument()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QML ERROR .*missing\\.qml"));
    build("qrc:/shelltest/missing.qml");
    QVERIFY(!m_shell->view()->rootObject());
    QSignalSpy exit(m_shell, &Application::exit);
    m_shell->view()->close();
    QCOMPARE(exit.count(), 1);
    QVERIFY(!m_shell->trayIcon());
}

void TestQuorShell::minimiseToTrayAndBack_data()
{
    QTest::addColumn<bool>("showInTray");
    QTest::addColumn<bool>("trayHost");
    QTest::newRow("icon in the desktop's tray") << true << true;
    // The setting asks for an icon, but no tray can show it.
    QTest::newRow("desktop without a tray") << true << false;
    QTest::newRow("tray icon switched off") << false << true;
}

// Minimised through the window manager, as by the title bar's button: the
// window hides into the tray only when the icon is there to bring it back;
// otherwise it stays minimised, and the task list restores it.
void TestQuorShell::minimiseToTrayAndBack()
{
    QFETCH(bool, showInTray);
    QFETCH(bool, trayHost);
    if (trayHost)
        QVERIFY2(m_tray.start(), qPrintable(m_tray.errorString()));
    setString("Video.Common.ShowInTray", showInTray ? "true" : "false");
    build();
    VorlanQuickView *view = m_shell->view();
    const quint32 window = quint32(view->winId());
    QTRY_COMPARE_WITH_TIMEOUT(X11Windows::wmState(window), X11Windows::Normal, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(view->isExposed(), kWaitMs);
    QCOMPARE(m_shell->trayIcon() != nullptr, showInTray);
    const bool hides = showInTray && trayHost;
    if (hides)
        QVERIFY2(waitForTrayIcon(), qPrintable(trayPlaces()));
    QSignalSpy minimised(view, &VorlanQuickView::tryMinimize);

    QVERIFY(xdotool({ "windowminimize", QString::number(window) }));
    QTRY_COMPARE_WITH_TIMEOUT(minimised.count(), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(X11Windows::wmState(window), hides ? X11Windows::Withdrawn : X11Windows::Iconic,
                              kWaitMs);
    QCOMPARE(view->isVisible(), !hides);
    QCOMPARE(root()->property("isShow").toBool(), !hides);
    // A further change that keeps the minimised flag asks nothing.
    QVERIFY(view->windowStates().testFlag(Qt::WindowMinimized));
    reportChangeFrom(view, view->windowStates() | Qt::WindowMaximized);
    QCOMPARE(minimised.count(), 1);

    if (!hides) {
        QVERIFY(xdotool({ "windowactivate", QString::number(window) }));
        QTRY_COMPARE_WITH_TIMEOUT(X11Windows::wmState(window), X11Windows::Normal, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!view->windowStates().testFlag(Qt::WindowMinimized), kWaitMs);
        QVERIFY(root()->property("isShow").toBool());
        return;
    }

    // A click on the tray icon brings the window back.
    QVERIFY(clickAt(m_shell->trayIcon()->geometry().center(), 1));
    QTRY_COMPARE_WITH_TIMEOUT(X11Windows::wmState(window), X11Windows::Normal, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(view->isExposed(), kWaitMs);
    QVERIFY(view->isVisible());
    QVERIFY(!view->windowStates().testFlag(Qt::WindowMinimized));
    QVERIFY(root()->property("isShow").toBool());
    QCOMPARE(minimised.count(), 1);   // restoring asks nothing

    // So does a click on a tray message.
    QVERIFY(xdotool({ "windowminimize", QString::number(window) }));
    QTRY_COMPARE_WITH_TIMEOUT(X11Windows::wmState(window), X11Windows::Withdrawn, kWaitMs);
    m_shell->slotMessageClicked();
    QTRY_COMPARE_WITH_TIMEOUT(X11Windows::wmState(window), X11Windows::Normal, kWaitMs);
    QCOMPARE(minimised.count(), 2);

    // Hidden in the tray, the application does not end with its last window.
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
}

// A right click on the icon in a tray at the bottom right of the screen
// opens the menu where the operator can read it.
void TestQuorShell::trayMenuStaysOnScreen()
{
    QVERIFY2(m_tray.start(), qPrintable(m_tray.errorString()));
    build();
    QVERIFY2(waitForTrayIcon(), qPrintable(trayPlaces()));
    const QRect icon = m_shell->trayIcon()->geometry();
    QVERIFY(clickAt(icon.center(), 3));
    QTRY_VERIFY_WITH_TIMEOUT(m_shell->contextMenu() && m_shell->contextMenu()->isVisible(), kWaitMs);
    QPointer<QMenu> menu = m_shell->contextMenu();
    QCOMPARE(menu->actions().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::primaryScreen()->geometry().contains(menu->geometry()), kWaitMs);
    // Next to the icon that was clicked, and readable.
    QVERIFY(menu->geometry().adjusted(-40, -40, 40, 40).intersects(icon));
    QTRY_VERIFY_WITH_TIMEOUT(X11Windows::showsSomething(menu->geometry()), kWaitMs);
    saveScreen("tray-menu");

    // "Exit" can be clicked.
    QSignalSpy exit(m_shell, &Application::exit);
    QAction *action = menu->actions().first();
    QVERIFY(clickAt(menu->mapToGlobal(menu->actionGeometry(action).center()), 1));
    QTRY_COMPARE_WITH_TIMEOUT(exit.count(), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!menu, kWaitMs);
}

void TestQuorShell::trayStartsAroundTheProgram_data()
{
    QTest::addColumn<bool>("trayFirst");
    // The program makes its icon while no tray serves the screen; Qt docks
    // it when the tray announces itself.
    QTest::newRow("tray after the program") << false;
    // The program docks its icon before it has read the tray's
    // announcement, and on reading it makes and docks its icon anew.
    QTest::newRow("tray just before the program") << true;
}

// A desktop's tray that starts while the program starts, before or after it:
// the icon reaches the tray and brings the window back.
void TestQuorShell::trayStartsAroundTheProgram()
{
    QFETCH(bool, trayFirst);
    if (trayFirst)
        QVERIFY2(m_tray.start(kWaitMs, TrayHost::Unannounced), qPrintable(m_tray.errorString()));
    build();
    VorlanQuickView *view = m_shell->view();
    QTRY_VERIFY_WITH_TIMEOUT(view->isExposed(), kWaitMs);
    if (!trayFirst) {
        QVERIFY(!trayIconShown(m_shell->trayIcon(), m_tray));
        QVERIFY2(m_tray.start(), qPrintable(m_tray.errorString()));
    }
    QVERIFY2(waitForTrayIcon(), qPrintable(trayPlaces()));
    m_shell->hide();
    QVERIFY(!view->isVisible());
    // Clicked until the window is back: a click may come while the icon is
    // made anew.
    auto clickedBack = [&] {
        if (!view->isVisible() && trayIconShown(m_shell->trayIcon(), m_tray))
            clickAt(m_shell->trayIcon()->geometry().center(), 1);
        return view->isVisible();
    };
    QTRY_VERIFY_WITH_TIMEOUT(clickedBack(), kWaitMs);
}

void TestQuorShell::trayRestarts_data()
{
    QTest::addColumn<bool>("shellRestarts");
    QTest::addColumn<TrayHost::Ids>("ids");
    // The tray comes back while the program runs.
    QTest::newRow("under the running program") << false << TrayHost::IdsAsTheyCome;
    QTest::newRow("under the running program, other ids") << false << TrayHost::OtherIds;
    // The shell is made anew in the same process meanwhile, as after a
    // restart of its window: Qt still holds the old tray's window.
    QTest::newRow("while the shell restarts") << true << TrayHost::IdsAsTheyCome;
    QTest::newRow("while the shell restarts, other ids") << true << TrayHost::OtherIds;
}

// A desktop's tray that restarts while the program is busy: the program
// reads of the old tray's going only after the new one is up, and the new
// tray often has the very window ids of the old one. The icon is docked in
// the new tray all the same.
void TestQuorShell::trayRestarts()
{
    QFETCH(bool, shellRestarts);
    QFETCH(TrayHost::Ids, ids);
    QVERIFY2(m_tray.start(), qPrintable(m_tray.errorString()));
    build();
    QVERIFY2(waitForTrayIcon(), qPrintable(trayPlaces()));
    const quint32 oldTray = X11Windows::selectionOwner("_NET_SYSTEM_TRAY_S0");
    if (shellRestarts)
        destroyShell();
    QVERIFY2(m_tray.restart(kWaitMs, ids), qPrintable(m_tray.errorString()));
    if (ids == TrayHost::OtherIds)
        QVERIFY(X11Windows::selectionOwner("_NET_SYSTEM_TRAY_S0") != oldTray);
    if (shellRestarts)
        build();
    QVERIFY2(waitForTrayIcon(), qPrintable(trayPlaces()));
}

void TestQuorShell::trayContextTwiceThenExit()
{
    build();
    QTRY_VERIFY(m_shell->view()->isExposed());
    m_shell->slotSysTrayActivated(QSystemTrayIcon::Context);
    QPointer<QMenu> first = m_shell->contextMenu();
    QVERIFY(first && first->isVisible());
    m_shell->slotSysTrayActivated(QSystemTrayIcon::Context);
    QPointer<QMenu> second = m_shell->contextMenu();
    QVERIFY(second && second != first);
    QTRY_VERIFY(!first);

    QCOMPARE(second->actions().size(), 1);
    QCOMPARE(second->actions().first()->text(), QString("Exit"));
    m_shell->view()->setPosition(70, 90);
    QTRY_COMPARE(m_shell->view()->position(), QPoint(70, 90));
    QSignalSpy exit(m_shell, &Application::exit);
    second->actions().first()->trigger();
    QCOMPARE(exit.count(), 1);
    QVERIFY(!m_shell->contextMenu());
    QTRY_VERIFY(!second);
    QCOMPARE(number("Common.Application.Pos.X"), 70);
    QCOMPARE(number("Common.Application.Pos.Y"), 90);
    QCOMPARE(number("Common.Application.Size.Width"), m_shell->view()->width());
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QMenu *>(widget));
}

void TestQuorShell::fullScreenRequests()
{
    build();
    VorlanQuickView *view = m_shell->view();
    // minimize() before any maximize(): the normal state.
    QMetaObject::invokeMethod(root(), "minimize");
    QCOMPARE(view->windowState(), Qt::WindowNoState);
    QCOMPARE(view->resizeMode(), QQuickView::SizeRootObjectToView);

    QMetaObject::invokeMethod(root(), "maximize");
    QCOMPARE(view->windowState(), Qt::WindowFullScreen);
    QMetaObject::invokeMethod(root(), "minimize");
    QCOMPARE(view->windowState(), Qt::WindowNoState);

    // From a maximised window, back to maximised.
    view->setWindowState(Qt::WindowMaximized);
    QMetaObject::invokeMethod(root(), "maximize");
    QCOMPARE(view->windowState(), Qt::WindowFullScreen);
    QMetaObject::invokeMethod(root(), "minimize");
    QCOMPARE(view->windowState(), Qt::WindowMaximized);
}

void TestQuorShell::overAllFromSettings()
{
    setString("Video.Common.OverAll", "true");
    build();
    QVERIFY(m_shell->view()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QMetaObject::invokeMethod(root(), "overAll", Q_ARG(bool, false));
    QVERIFY(!m_shell->view()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestQuorShell::destroyedOnceAfterDestroy()
{
    build();
    QQmlContext *context = m_shell->view()->rootContext();
    QPointer<QObject> journal = context->contextProperty("ViewControllerJournal").value<QObject *>();
    QPointer<QObject> session = context->contextProperty("ViewControllerSession").value<QObject *>();
    QVERIFY(journal && session);
    QPointer<VorlanQuickView> view = m_shell->view();

    QSignalSpy gone(m_shell, &Application::destroyed);
    m_shell->destroy();
    QVERIFY(!m_shell->view());
    QVERIFY(!m_shell->trayIcon());
    QCOMPARE(gone.count(), 0);   // released from the event loop
    QTRY_COMPARE(gone.count(), 1);
    QVERIFY(!journal);
    QVERIFY(!view);
    QVERIFY(session);            // kept for the whole run
    QTest::qWait(100);
    QCOMPARE(gone.count(), 1);

    // A new user interface reuses the kept view controllers.
    m_shell->create();
    m_shell->init();
    QCOMPARE(m_shell->view()->rootContext()->contextProperty("ViewControllerSession").value<QObject *>(),
             session.data());
}

void TestQuorShell::restartAfterQmlHandler()
{
    m_shell = new TestShell();
    ApplicationController controller(m_shell);
    controller.init();
    QPointer<VorlanQuickView> first = m_shell->view();
    QVERIFY(first && first->isVisible());

    QMetaObject::invokeMethod(root(), "requestRestart");
    // The handler ran to its end on the document that asked.
    QCOMPARE(m_shell->view(), first.data());
    QVERIFY(first->rootObject()->property("restartHandlerDone").toBool());

    QTRY_VERIFY(!first);
    QTRY_VERIFY(m_shell->view() && m_shell->view()->isVisible());
    QVERIFY(root()->property("inited").toBool());
    QVERIFY(m_shell->trayIcon());
}

void TestQuorShell::notificationsWhileHidden()
{
    SimulatorProcess sim;
    QVERIFY2(sim.start({ "--journal-interval", "0" }), qPrintable(sim.errorString()));
    build();
    const int serverId = ServerFixture::openSimServer(sim);
    QVERIFY(serverId >= 0);
    JournalViewController *journal = warningJournal();
    QVERIFY(journal);
    QSignalSpy notified(journal, &JournalViewController::notifyApplication);
    journal->pullNotification(serverId);
    journal->start();

    // While the window is shown they wait in the journal view.
    QVERIFY(addWarning(sim, "first"));
    QTRY_VERIFY_WITH_TIMEOUT(notified.count() >= 1, 20000);
    QVERIFY(addWarning(sim, "second"));
    const int before = notified.count();
    QTRY_VERIFY_WITH_TIMEOUT(notified.count() > before, 20000);
    QVERIFY(m_shell->messages.isEmpty());

    // Once the window is hidden one balloon tells of all three, the newest
    // shown: a balloon of each would replace the one before at once. The two
    // that waited may have had a balloon of their own just before, which the
    // last one then counts.
    m_shell->hide();
    QVERIFY(addWarning(sim, "third"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_shell->messages.isEmpty() && m_shell->messages.last().endsWith("third"), 20000);
    QVERIFY2(m_shell->messages.size() <= 2, qPrintable(m_shell->messages.join('\n')));
    const QString message = m_shell->messages.last();
    QCOMPARE(message.section('|', 0, 0), QString("3 warnings"));
    QVERIFY2(message.section('|', 1).contains(QRegularExpression("^Newest: Warning \\d\\d:\\d\\d:\\d\\d .*\nthird$")),
             qPrintable(message));
    QVERIFY(journal->newNotifications().isEmpty());
    journal->stop();
    ServerFixture::closeAndRemoveAll();
}

// Once more than one server is open, a warning in the tray names its server;
// what the server wrote is shown without bidirectional controls.
void TestQuorShell::trayWarningsNameTheirServer()
{
    SimulatorProcess north;
    SimulatorProcess south;
    QVERIFY2(north.start({ "--journal-interval", "0" }), qPrintable(north.errorString()));
    QVERIFY2(south.start({ "--journal-interval", "0" }), qPrintable(south.errorString()));
    build();
    QVERIFY(ServerFixture::openSimServer(north, "North site") >= 0);
    // Marks in the server's title and in the text would move the time and
    // the words around them.
    const int southId = ServerFixture::openSimServer(south, QString(QChar(0x200f)) + "South site" + QChar(0x061c));
    QVERIFY(southId >= 0);
    JournalViewController *journal = warningJournal();
    QVERIFY(journal);
    journal->pullNotification(southId);
    journal->start();
    m_shell->hide();
    QVERIFY(south.control("POST", "journal/event", { { "computer", "node-1" }, { "category", "5" },
                                                     { "text", QString("from the") + QChar(0x200e) + " south" + QChar(0x202e) } })
                .isObject());
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->messages.size(), 1, 20000);
    QVERIFY2(m_shell->messages.first().startsWith("South site · Warning "), qPrintable(m_shell->messages.first()));
    QVERIFY(m_shell->messages.first().endsWith("|from the south"));
    journal->stop();
    ServerFixture::closeAndRemoveAll();
}

// Several warnings in one polling round, from two servers, with the window
// hidden in a real tray: one balloon on the screen tells how many came from
// each server and shows the newest; none is replaced unseen, also by a
// balloon of the next round. A click on it brings the window back, and the
// next balloon counts anew.
void TestQuorShell::trayWarningsComeTogether()
{
    SimulatorProcess north;
    SimulatorProcess south;
    QVERIFY2(north.start({ "--journal-interval", "0" }), qPrintable(north.errorString()));
    QVERIFY2(south.start({ "--journal-interval", "0" }), qPrintable(south.errorString()));
    QVERIFY2(m_tray.start(), qPrintable(m_tray.errorString()));
    build();
    m_shell->showsBalloons = true;
    QVERIFY2(waitForTrayIcon(), qPrintable(trayPlaces()));
    // A title with a mark that would move the count before it.
    const int northId = ServerFixture::openSimServer(north, QString("North") + QChar(0x200f) + " site");
    const int southId = ServerFixture::openSimServer(south, "South site");
    QVERIFY(northId >= 0 && southId >= 0);
    JournalViewController *journal = warningJournal();
    QVERIFY(journal);
    journal->pullNotification(northId);
    journal->pullNotification(southId);
    QVERIFY(journal->newNotifications().isEmpty());
    m_shell->hide();

    // Recorded between two polls, so that one round brings them all.
    for (const char *text : { "smoke 1", "smoke 2", "smoke 3" })
        QVERIFY(addWarning(north, text));
    QVERIFY(addWarning(south, "door forced"));
    journal->start();
    const QString counts = "4 warnings: North site 3, South site 1";
    QTRY_COMPARE_WITH_TIMEOUT(balloonTexts().value(0), counts, 20000);
    const QStringList texts = balloonTexts();
    QCOMPARE(texts.size(), 2);
    // The newest by the times the servers gave: of the last two recorded,
    // one on each server, either may carry the later time.
    QVERIFY2(texts.at(1).contains(QRegularExpression("^Newest: (South site · Warning \\d\\d:\\d\\d:\\d\\d .*\ndoor forced"
                                                     "|North site · Warning \\d\\d:\\d\\d:\\d\\d .*\nsmoke 3)$")),
             qPrintable(texts.at(1)));
    // On the screen, where the operator reads it.
    QTRY_VERIFY_WITH_TIMEOUT(balloon() && X11Windows::showsSomething(balloon()->geometry()), kWaitMs);
    saveScreen("tray-warnings");
    // Every balloon told of all that came before it while it showed.
    QCOMPARE(m_shell->messages.last().section('|', 0, 0), counts);

    // One more while the balloon shows: the next balloon counts it too.
    QVERIFY(addWarning(north, "smoke 4"));
    QTRY_VERIFY_WITH_TIMEOUT(balloonTexts().value(0) == "5 warnings: North site 4, South site 1", 20000);
    QVERIFY(balloonTexts().value(1).endsWith("\nsmoke 4"));

    // A click on the balloon brings the window back.
    QWidget *shown = balloon();
    QVERIFY(shown);
    QVERIFY(clickAt(shown->mapToGlobal(shown->rect().center()), 1));
    QTRY_VERIFY_WITH_TIMEOUT(m_shell->view()->isVisible(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!balloon(), kWaitMs);

    // Hidden again, a single warning reads as itself.
    m_shell->hide();
    QVERIFY(addWarning(south, "gate open"));
    QTRY_COMPARE_WITH_TIMEOUT(balloonTexts().value(1), QString("gate open"), 20000);
    QVERIFY(balloonTexts().value(0).startsWith("South site · Warning "));
    journal->stop();
    ServerFixture::closeAndRemoveAll();
}

QTEST_MAIN(TestQuorShell)

#include "tst_quorshell.moc"
