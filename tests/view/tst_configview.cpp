// The settings view: registration from QML's side, values by type and realm,
// realms, Base64, and the two modal dialogs.
#include "video/view/configviewcontroller.h"

#include "core/common/configuration.h"
#include "core/widgets/configurationrealmdialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// All tests share one view and the one Configuration instance, so values and realms left by a test
// are seen by the next. Each test therefore uses its own keys, and realms() switches back to the
// realm it started in.
class TestConfigView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void registersForAllRealmsByDefault();
    void valuesFollowTheStoredType_data();
    void valuesFollowTheStoredType();
    void storedTypeWinsOverRegisteredType();
    void unknownTypeRegistersNothing();
    void valuesPerRealm();
    void textIsStoredAsItIsOrNotAtAll_data();
    void textIsStoredAsItIsOrNotAtAll();
    void realms();
    void base64RoundTrip_data();
    void base64RoundTrip();
    void dialogsRunModally();

private:
    // Runs `close` on the modal dialog as soon as one is open.
    static void whenModal(const std::function<void(QWidget *)> &close);

    // Built together with the test object, which is before initTestCase() loads the configuration.
    ConfigViewController m_view;
};

void TestConfigView::initTestCase()
{
    Configuration::instance()->load(QStringLiteral("tst_configview"));
}

// Must be called before the call that opens the dialog, because that call blocks until the dialog
// closes. The timer then fires inside the dialog's own event loop.
void TestConfigView::whenModal(const std::function<void(QWidget *)> &close)
{
    // Has no parent and must outlive this function; the handler deletes it once a dialog has been
    // found.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, close] {
        // Null until a dialog is open, in which case the timer simply tries again 20 ms later.
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            timer->stop();
            // deleteLater() because this code runs inside the timer's own signal, where deleting
            // it directly would destroy the lambda being executed.
            timer->deleteLater();
            close(dialog);
        }
    });
    timer->start();
}

void TestConfigView::registersForAllRealmsByDefault()
{
    m_view.registerParam(ConfigViewController::String, "Qml.Shared", "one", "Shared", "for all realms");
    // The last argument is what makes the setting differ between realms; left out, as above, the
    // setting ignores the realm.
    m_view.registerParam(ConfigViewController::String, "Qml.PerRealm", "one", "Per realm", "", false);
    const ConfigParamPtr shared = Configuration::instance()->getParam("Qml.Shared");
    QVERIFY(shared->ignoreRealm());
    QCOMPARE(shared->title(), QStringLiteral("Shared"));
    QVERIFY(!Configuration::instance()->getParam("Qml.PerRealm")->ignoreRealm());
    // Registering again changes nothing.
    m_view.setValue("Qml.Shared", "two");
    // Differs from the first registration in type, default, title and realm flag, yet the value
    // set in between must survive: "two", neither "one" nor 5.
    m_view.registerParam(ConfigViewController::Numeric, "Qml.Shared", 5, "Other", "", false);
    QCOMPARE(m_view.getValue("Qml.Shared"), QVariant(QStringLiteral("two")));
}

void TestConfigView::valuesFollowTheStoredType_data()
{
    // The numbers are passed on as ViewParamType: as the row names say, 0 is a string, 1 a number
    // and 2 a byte array.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("read");
    QTest::newRow("numeric from a number text") << 1 << QVariant("12") << QVariant(12);
    // Text that is no number is not refused; it is stored as 0.
    QTest::newRow("numeric from other text") << 1 << QVariant("twelve") << QVariant(0);
    QTest::newRow("numeric from a number") << 1 << QVariant(7) << QVariant(7);
    QTest::newRow("string from a number") << 0 << QVariant(7) << QVariant(QStringLiteral("7"));
    QTest::newRow("byte array from text") << 2 << QVariant("a\nb") << QVariant(QByteArray("a\nb"));
}

void TestConfigView::valuesFollowTheStoredType()
{
    QFETCH(int, type);
    QFETCH(QVariant, written);
    QFETCH(QVariant, read);
    // The row name makes the key unique. With a shared key, the first row's registration would
    // stay in force and the later rows would be tested against its type.
    const QString key = QStringLiteral("Qml.Typed.%1").arg(QTest::currentDataTag());
    m_view.registerParam(ConfigViewController::ViewParamType(type), key, QVariant(), "Typed", "");
    m_view.setValue(key, written);
    const QVariant value = m_view.getValue(key);
    // Compared separately because QVariant equality converts between types in Qt 5: QVariant("12")
    // == QVariant(12) holds, so the comparison below would not notice a wrong type.
    QCOMPARE(value.userType(), read.userType());
    QCOMPARE(value, read);
}

void TestConfigView::storedTypeWinsOverRegisteredType()
{
    // Creates the setting as text first, so the numeric registration meets an existing key. Its
    // default of 5 must not replace "3", and the number 4 written later reads back as "4".
    Configuration::instance()->createStringParam("Qml.Mismatch", "3", "Text first", "", true);
    m_view.registerParam(ConfigViewController::Numeric, "Qml.Mismatch", 5, "Number later", "");
    QCOMPARE(m_view.getValue("Qml.Mismatch"), QVariant(QStringLiteral("3")));
    m_view.setValue("Qml.Mismatch", 4);
    QCOMPARE(m_view.getValue("Qml.Mismatch"), QVariant(QStringLiteral("4")));
}

void TestConfigView::unknownTypeRegistersNothing()
{
    // The cast passes a value outside the three types used here. The parameter list is searched
    // afterwards, since the key must not appear there at all.
    m_view.registerParam(ConfigViewController::ViewParamType(7), "Qml.Unknown", 1, "Unknown", "");
    for (const ConfigParamPtr &param : Configuration::instance()->params(Configuration::defaultRealm()))
        QVERIFY(param->key() != QStringLiteral("Qml.Unknown"));
}

void TestConfigView::valuesPerRealm()
{
    m_view.registerParam(ConfigViewController::Numeric, "Qml.Level", 1, "Level", "", false);
    m_view.setValue("Qml.Level", 2);
    // Creating a realm does not switch to it, so the reads without a realm below still return 2
    // and not the 9 written for "night".
    QVERIFY(m_view.createRealm("night").toBool());
    m_view.setValue("Qml.Level", 9, "night");
    QCOMPARE(m_view.getValue("Qml.Level"), QVariant(2));
    QCOMPARE(m_view.getValue("Qml.Level", "night"), QVariant(9));
    QCOMPARE(m_view.getValue("Qml.Level", Configuration::defaultRealm()), QVariant(2));
    // A realm name that names no realm reads the current one.
    QCOMPARE(m_view.getValue("Qml.Level", "nowhere"), QVariant(2));
}

void TestConfigView::textIsStoredAsItIsOrNotAtAll_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("stored");
    QTest::newRow("text setting") << 0 << true;
    QTest::newRow("byte array setting") << 2 << false;
}

// A surrogate without its pair, as a server's id in a JSON list: a text
// setting keeps it as it is, also in the file; a byte-array setting, whose
// UTF-8 bytes would hold "?" in its place, is not written at all.
void TestConfigView::textIsStoredAsItIsOrNotAtAll()
{
    QFETCH(int, type);
    QFETCH(bool, stored);
    const QString key = QStringLiteral("Qml.Surrogate.%1").arg(type);
    m_view.registerParam(ConfigViewController::ViewParamType(type), key, QString(), "Surrogate", "");
    // Gives the setting a known earlier value, so a refused write can be told from one that stored
    // an empty or damaged text.
    m_view.setValue(key, "before");
    // 0xD800 is the first half of a surrogate pair, but the letter "l" follows instead of a second
    // half, so the text has no valid UTF-8 form.
    const QString text = QString("[\"o") + QChar(0xD800) + "lone\"]";
    // Has to be announced before the write. It is also a check: QtTest fails the test if the
    // expected warning never comes. The pattern ends the key in 2, the type number of the
    // byte-array row.
    if (!stored)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Setting Qml\\.Surrogate\\.2 not written: its text is "
                                                              "not valid UTF-16"));
    m_view.setValue(key, text);

    // Read right after setValue() with no separate save, so this also requires that a write
    // reaches the file at once.
    QFile file(Configuration::instance()->fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Parsed into a map of its own, so the check sees what the file holds and not the values in
    // memory.
    Configuration::RealmMap onDisk;
    QVERIFY(Configuration::parseDocument(file.readAll(), &onDisk));
    const QVariant read = onDisk.value(Configuration::defaultRealm()).value(key)->valueAsVariant();
    if (type == 0)
        QCOMPARE(read.toString(), text);
    else
        QCOMPARE(read.toByteArray(), QByteArray("before"));
    QCOMPARE(m_view.getValue(key).toString(), stored ? text : QStringLiteral("before"));
}

void TestConfigView::realms()
{
    // Kept so that the last step can switch back; later tests would otherwise run in the renamed
    // realm.
    const QString start = m_view.currentRealm().toString();
    QVERIFY(m_view.createRealm("day").toBool());
    // A name already in use and an empty name are both refused with false, and neither changes the
    // current realm.
    QCOMPARE(m_view.createRealm("day"), QVariant(false));
    QCOMPARE(m_view.createRealm(QString()), QVariant(false));
    QVERIFY(m_view.realms().toStringList().contains("day"));
    QCOMPARE(m_view.currentRealm(), QVariant(start));
    QCOMPARE(m_view.setRealm("nowhere"), QVariant(false));
    QCOMPARE(m_view.setRealm("day"), QVariant(true));
    QCOMPARE(m_view.currentRealm(), QVariant(QStringLiteral("day")));

    // The renamed realm stays the current one under its new name, and the old name disappears from
    // the list.
    QCOMPARE(m_view.renameCurrentRealm("dawn"), QVariant(true));
    QCOMPARE(m_view.currentRealm(), QVariant(QStringLiteral("dawn")));
    QVERIFY(!m_view.realms().toStringList().contains("day"));
    QVERIFY(m_view.setRealm(start).toBool());
}

void TestConfigView::base64RoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("encoded");
    // Two bytes are 16 bits: 011000 010110 0010 filled up with 00 gives 24, 22, 8, which is "YWI",
    // and one "=" completes the group of four.
    QTest::newRow("padding") << QByteArray("ab") << QByteArray("YWI=");
    // The explicit length keeps the zero byte, which would otherwise end the literal after one
    // byte. The bits give 63, 48, 3, 62, so the result needs both "/" and "+" and shows that the
    // standard alphabet is used, not the URL one.
    QTest::newRow("binary") << QByteArray("\xff\x00\xfe", 3) << QByteArray("/wD+");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestConfigView::base64RoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoded);
    const QVariant text = m_view.toBase64(bytes);
    QCOMPARE(text, QVariant(encoded));
    // Decodes the value just returned by toBase64(), so the two calls must also agree on the
    // variant type they exchange.
    QCOMPARE(m_view.fromBase64(text), QVariant(bytes));
}

void TestConfigView::dialogsRunModally()
{
    QString shown;
    // Capturing by reference works because showDialog() returns only after the dialog is closed,
    // while `shown` still exists.
    whenModal([&shown](QWidget *dialog) {
        shown = QString::fromLatin1(dialog->metaObject()->className());
        static_cast<QDialog *>(dialog)->reject();
    });
    m_view.showDialog();
    QCOMPARE(shown, QStringLiteral("ConfigurationRealmDialog"));

    QTemporaryDir folder;
    QString caption;
    whenModal([&caption](QWidget *dialog) {
        caption = dialog->windowTitle();
        // Accepting without choosing anything returns the folder the dialog was opened with.
        static_cast<QDialog *>(dialog)->accept();
    });
    QCOMPARE(m_view.getDirPath("Snapshots", folder.path()), QVariant(folder.path()));
    QCOMPARE(caption, QStringLiteral("Snapshots"));

    // Cancelling must give an empty string and not the starting folder, so a caller can tell it
    // from a choice.
    whenModal([](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
    QCOMPARE(m_view.getDirPath("Snapshots", folder.path()), QVariant(QString()));
}

// The QApplication created here is needed for the dialogs and for activeModalWidget().
QTEST_MAIN(TestConfigView)
#include "tst_configview.moc"
