#include "quickitems.h"

#include "core/common/configuration.h"
#include "desktop/vorlan_mirel_desktop.h"
#include "video/app/applicationcontroller.h"
#include "video/app/applications/generic/genericvideoapplication.h"
#include "video/app/applications/generic/mainwindow.h"
#include "video/dialogs/logindialog.h"
#include "video/dialogs/quorlogindialog.h"
#include "video/dialogs/welcomedialog.h"
#include "video/view/testvideodialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQuickItem>
#include <QToolButton>
#include <QtTest>

// The widget shell, the widget and QML dialogs of the video library.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void loginDialogButtons();
    void loginDialogLock();
    void loginDialogPasswordNeverLogged();
    void genericShellWindow();
    void testVideoDialog_data();
    void testVideoDialog();
    void welcomeNewRealm();
    void welcomeExistingRealm();
    void welcomeGivenRealm();
    void loginWindowSize();
    void loginWindowFitsItsSize();
    void loginWindowWelcomeRejected();

private:
    QByteArray settingsFile() const;
};

void TestDialogs::initTestCase()
{
    Vorlan_mirel_desktop::initResources();
    Configuration::instance()->load("dialogs");
}

QByteArray TestDialogs::settingsFile() const
{
    QFile f(Configuration::instance()->fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestDialogs::loginDialogButtons()
{
    LoginDialog dialog("admin", "secret");
    dialog.show();
    QCOMPARE(dialog.size(), QSize(353, 102).expandedTo(dialog.minimumSizeHint()));
    QSignalSpy login(&dialog, &LoginDialog::loginClicked);
    QSignalSpy exit(&dialog, &LoginDialog::exitClicked);
    auto *pbLogin = dialog.findChild<QPushButton *>("pbLogin");
    auto *pbExit = dialog.findChild<QPushButton *>("pbExit");
    QVERIFY(pbLogin && pbExit && dialog.findChild<QToolButton *>("tbConfig"));
    QVERIFY(!pbLogin->icon().isNull() && !pbExit->icon().isNull() && !dialog.windowIcon().isNull());
    QTest::mouseClick(pbLogin, Qt::LeftButton);
    QTest::mouseClick(pbExit, Qt::LeftButton);
    QCOMPARE(login.count(), 1);
    QCOMPARE(login.first().first().toBool(), false);
    QCOMPARE(exit.count(), 1);
    QCOMPARE(exit.first().first().toBool(), false);
    QVERIFY(dialog.isVisible());
}

void TestDialogs::loginDialogLock()
{
    LoginDialog dialog("admin", "secret");
    auto *password = dialog.findChild<QLineEdit *>("lePassword");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    dialog.lock();
    QVERIFY(!dialog.findChild<QLineEdit *>("leLogin")->isEnabled());
    QVERIFY(!password->isEnabled());
    QVERIFY(!dialog.findChild<QPushButton *>("pbLogin")->isEnabled());
    QVERIFY(dialog.findChild<QPushButton *>("pbExit")->isEnabled());
    QVERIFY(dialog.findChild<QToolButton *>("tbConfig")->isEnabled());
    QCOMPARE(dialog.login(), QString("admin"));
    QCOMPARE(dialog.password(), QString("secret"));
    dialog.unlock();
    QVERIFY(password->isEnabled());
}

void TestDialogs::loginDialogPasswordNeverLogged()
{
    static QStringList messages;
    messages.clear();
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &msg) {
        messages << msg;
    });
    {
        LoginDialog dialog("admin", "pw-never-logged");
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton *>("pbLogin"), Qt::LeftButton);
        dialog.lock();
        dialog.unlock();
    }
    qInstallMessageHandler(previous);
    for (const QString &message : messages)
        QVERIFY2(!message.contains("pw-never-logged"), qPrintable(message));
}

void TestDialogs::genericShellWindow()
{
    GenericVideoApplication shell;
    ApplicationController controller(&shell);
    controller.init();
    MainWindow *window = shell.mainWindow();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QString("MainWindow"));
    QCOMPARE(window->size(), QSize(424, 391));
    QStringList buttons;
    for (QPushButton *button : window->findChildren<QPushButton *>())
        buttons << button->text();
    buttons.sort();
    QCOMPARE(buttons, QStringList({ "Get devices", "Open session", "Settings" }));
    QTest::mouseClick(window->findChild<QPushButton *>("pbSettings"), Qt::LeftButton);
    QVERIFY(window->isVisible());

    // A restart leaves the window as it is.
    emit shell.restart();
    QTest::qWait(50);
    QCOMPARE(shell.mainWindow(), window);
    QVERIFY(window->isVisible());

    // A second create() makes a second window; show and hide act on it.
    shell.create();
    MainWindow *second = shell.mainWindow();
    QVERIFY(second != window);
    shell.show();
    QVERIFY(second->isVisible());
    shell.hide();
    QVERIFY(!second->isVisible());
    QVERIFY(window->isVisible());
    delete window;
    delete second;
}

void TestDialogs::testVideoDialog_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("Ok") << true;
    QTest::newRow("Cancel") << false;
}

void TestDialogs::testVideoDialog()
{
    QFETCH(bool, ok);
    TestVideoDialog dialog("cam-1");
    QCOMPARE(dialog.deviceId(), QString("cam-1"));
    QCOMPARE(dialog.windowTitle(), QString("Dialog"));
    dialog.show();
    auto *label = dialog.findChild<QLabel *>("label");
    QVERIFY(label && label->text().isEmpty() && label->hasScaledContents());
    QSignalSpy ticks(&dialog.playTimer(), &QTimer::timeout);
    QVERIFY(ticks.wait(3000));
    QVERIFY(label->text().isEmpty() && label->pixmap(Qt::ReturnByValue).isNull());
    auto *buttons = dialog.findChild<QDialogButtonBox *>("buttonBox");
    QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    QCOMPARE(dialog.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
}

void TestDialogs::welcomeNewRealm()
{
    WelcomeDialog dialog{ QString() };
    QQuickItem *root = dialog.rootObject();
    QVERIFY(root);
    QCOMPARE(root->property("realm").toString(), QString());
    root->setProperty("serverTitle", "Harbour");
    root->setProperty("serverAddress", "http://harbour.example");
    root->setProperty("serverPort", 0);
    QSignalSpy success(&dialog, &WelcomeDialog::welcomeSuccess);
    QMetaObject::invokeMethod(root, "addServer");
    QCOMPARE(success.count(), 1);
    Configuration *config = Configuration::instance();
    QCOMPARE(config->currentRealm(), QString("Harbour"));
    auto text = [config](const char *key, const QString &realm) {
        return config->getParam(key, realm)->valueAsVariant().toString();
    };
    QCOMPARE(text("Common.Realm", "Harbour"), QString("Harbour"));
    QCOMPARE(text("Common.ServerTitle", "Harbour"), QString("Harbour"));
    QCOMPARE(text("Common.ServerAddress", "Harbour"), QString("http://harbour.example"));
    QCOMPARE(config->getParam("Common.ServerPort", "Harbour")->valueAsVariant().toInt(), -1);
    QVERIFY(settingsFile().contains("harbour.example"));
    config->setRealm(Configuration::defaultRealm());
}

void TestDialogs::welcomeExistingRealm()
{
    QVERIFY(Configuration::instance()->createRealm("Quay") || Configuration::instance()->realms().contains("Quay"));
    Configuration::instance()->save();
    const QByteArray before = settingsFile();
    WelcomeDialog dialog{ QString() };
    QQuickItem *root = dialog.rootObject();
    root->setProperty("serverTitle", "Quay");
    root->setProperty("serverAddress", "http://quay.example");
    QSignalSpy reject(&dialog, &WelcomeDialog::welcomeReject);
    QSignalSpy success(&dialog, &WelcomeDialog::welcomeSuccess);
    QMetaObject::invokeMethod(root, "addServer");
    QCOMPARE(reject.count(), 1);
    QCOMPARE(success.count(), 0);
    QCOMPARE(settingsFile(), before);
    QCOMPARE(Configuration::instance()->currentRealm(), Configuration::defaultRealm());
}

void TestDialogs::welcomeGivenRealm()
{
    WelcomeDialog dialog("no such realm");
    QQuickItem *root = dialog.rootObject();
    QCOMPARE(root->property("realm").toString(), QString("no such realm"));
    root->setProperty("serverTitle", "Depot");
    root->setProperty("serverAddress", "http://depot.example");
    root->setProperty("serverPort", 8443);
    QSignalSpy success(&dialog, &WelcomeDialog::welcomeSuccess);
    QMetaObject::invokeMethod(root, "addServer");
    QCOMPARE(success.count(), 1);
    // Stored into the current realm.
    Configuration *config = Configuration::instance();
    QCOMPARE(config->getParam("Common.ServerTitle")->valueAsVariant().toString(), QString("Depot"));
    QCOMPARE(config->getParam("Common.ServerPort")->valueAsVariant().toInt(), 8443);
}

void TestDialogs::loginWindowSize()
{
    {
        QuorLoginDialog login;
        QCOMPARE(login.size(), QSize(420, 180));
        login.resize(500, 260);
    }
    QuorLoginDialog again;
    QCOMPARE(again.size(), QSize(500, 260));
}

namespace {

// What the operator sees of a document: its controls, texts and pictures
// (the parts of a control are the control's own business).
QList<QQuickItem *> shownItems(QQuickItem *root)
{
    QList<QQuickItem *> shown;
    walkItems(root, [&](QQuickItem *item) {
        if (item == root)
            return ItemWalk::Into;
        if (!item->isVisible() || item->opacity() <= 0)
            return ItemWalk::Past;
        const bool whole = item->inherits("QQuickControl") || item->inherits("QQuickText")
                           || item->inherits("QQuickTextInput") || item->inherits("QQuickImage");
        if (!whole)
            return ItemWalk::Into;
        if (item->width() > 0 && item->height() > 0)
            shown << item;
        return ItemWalk::Past;
    });
    return shown;
}

// The shown items that do not lie wholly inside the document's window.
QStringList outsideWindow(QQuickWindow *window)
{
    const QList<QQuickItem *> shown = shownItems(window->contentItem());
    const QRectF area(QPointF(0, 0), QSizeF(window->size()));
    QStringList outside;
    for (QQuickItem *item : shown) {
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (!area.contains(rect)) {
            const QString text = item->property("text").toString();
            outside << QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
                           .arg(item->metaObject()->className(), text)
                           .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
        }
    }
    return outside;
}

} // namespace

// Every control of the login document lies inside its window, at the size it
// opens with the first time and after the operator resized it; the content
// follows the window.
void TestDialogs::loginWindowFitsItsSize()
{
    QuorLoginDialog login;
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    QQuickItem *document = login.rootObject();
    QVERIFY(document);
    const QList<QSize> sizes = { QSize(420, 180), QSize(760, 420), QSize(420, 180) };
    qreal narrowField = 0;
    for (const QSize &size : sizes) {
        login.resize(size);
        QTRY_COMPARE(document->size(), QSizeF(size));
        QTRY_VERIFY2(outsideWindow(&login).isEmpty(), qPrintable(outsideWindow(&login).join("; ")));
        auto *field = document->findChild<QQuickItem *>("loginField");
        QVERIFY(field);
        if (size.width() == 420)
            narrowField = field->width();
        else
            QVERIFY(field->width() > narrowField);
        const QImage shot = login.grabWindow();
        QVERIFY(shot.save(QStringLiteral(ZYN_BINARY_ROOT "/dialogs-login-%1x%2.png").arg(size.width()).arg(size.height())));
    }
}

void TestDialogs::loginWindowWelcomeRejected()
{
    QuorLoginDialog login;
    login.show();
    QQuickItem *document = login.rootObject();
    QVERIFY(document);
    QMetaObject::invokeMethod(document, "addServer", Q_ARG(QString, "Yard"));
    QVERIFY(!login.isVisible());
    QPointer<WelcomeDialog> welcome = login.welcomeDialog();
    QVERIFY(welcome && welcome->isVisible());
    QCOMPARE(welcome->rootObject()->property("realm").toString(), QString("Yard"));
    QMetaObject::invokeMethod(welcome->rootObject(), "reject");
    QVERIFY(login.isVisible());
    QCOMPARE(login.rootObject(), document);   // the document as it was
    QTRY_VERIFY(!welcome);
}

QTEST_MAIN(TestDialogs)

#include "tst_dialogs.moc"
