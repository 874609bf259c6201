/*
 * Checks the settings store against its file: the exact bytes written, what the reader accepts or
 * refuses, which operations write, and what a failed write leaves behind. The tests work on the
 * one Configuration instance, which init() empties and points at a fresh directory through
 * XDG_CONFIG_HOME; load() then chooses the file in it. A failed write opens a warning box, which a
 * timer closes and counts once a test has called closeBoxesLater(). main() is written out because
 * one test starts the program again to see it crash.
 */
#include "core/common/configuration.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Every test gets its own configuration directory and an empty store.
class TestConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesExactDocument();
    void writesEmptyStoreAndEmptyRealm();
    void byteArrayValueIsHex();
    void roundTripThroughFile();
    void roundTripOfUnusualText_data();
    void roundTripOfUnusualText();
    void writesTheFormOlderVersionsWrote_data();
    void writesTheFormOlderVersionsWrote();

    void loadEdgeCases_data();
    void loadEdgeCases();
    void loadSkipsDeclarationAndComment();
    void loadKeepsStoreOnFailure();
    void loadedValuesWinOverRegistration();
    void typeMismatchGivesNullPointer();
    void numericTextThatIsNoNumber();
    void recreateParamReplacesEverywhere();
    void typedParamOfAnotherStoredType();

    void registrationIsIdempotent();
    void firstReadInRealmCopiesValue();
    void createRealmUsesDefaults();
    void unknownRealmReadsCurrentRealm();
    void ignoreRealmIsShared();
    void renameRealm();
    void renameDefaultRealmRefused();
    void resetParam();
    void resetParamInDefaultRealmKeepsKey();
    void setRealmUnknownRefused();
    void listingsAreSorted();

    void fileWrittenWhen_data();
    void fileWrittenWhen();
    void copyWriteHappensBeforeInsert();

    void unreadableFileIsKept();
    void unreadableCopiesAreNumbered();
    void refusedEntries_data();
    void refusedEntries();
    void linkToReadableFileIsWrittenThrough();
    void nestingLimit_data();
    void nestingLimit();
    void newFilesArePrivate();
    void failedWriteIsReported();
    void failedWriteRunsNoEventLoop();
    void failedWriteKeepsOldFile();
    void fileTooLargeToReadIsNotWritten_data();
    void fileTooLargeToReadIsNotWritten();
    void failedWriteSaysWhy_data();
    void failedWriteSaysWhy();
    void unregisteredReadStops();

private:
    // Asked from the store at each call, since both load() and a changed XDG_CONFIG_HOME move the
    // file in the middle of a test.
    QString path() const { return Configuration::instance()->fileName(); }
    QByteArray fileBytes() const;
    // Writes the file that load(name) reads.
    void writeFile(const QString &name, const QByteArray &data) const;
    // A setting of a store whose configuration directory can't be made.
    StringConfigParamPtr blockedParam();
    // Closes the warning box of a failed write and counts it; the box must
    // not be modal.
    void closeBoxesLater();

    QScopedPointer<QTemporaryDir> m_dir;
    int m_boxes = 0;
    // The reason each closed box gave, as the operator reads it.
    QStringList m_boxReasons;
    // A member, so that it goes on polling after closeBoxesLater() has returned, until cleanup()
    // stops it.
    QTimer m_boxCloser;
};

Configuration *cfg()
{
    return Configuration::instance();
}

void TestConfiguration::init()
{
    // Resetting the pointer deletes the previous test's directory along with the files in it.
    m_dir.reset(new QTemporaryDir());
    QVERIFY(m_dir->isValid());
    // The folder "config" does not exist yet, so the first write of a test also has to create it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path() + "/config"));
    cfg()->clear();
    m_boxes = 0;
    m_boxReasons.clear();
}

void TestConfiguration::cleanup()
{
    m_boxCloser.stop();
    // The timer outlives the test. Without the disconnect the next closeBoxesLater() would add a
    // second handler to the one of this test.
    m_boxCloser.disconnect();
    // Drops the parameters while the test's directory still exists; it is only removed by the next
    // init() or with the test object.
    cfg()->clear();
}

QByteArray TestConfiguration::fileBytes() const
{
    QFile f(path());
    // A missing file and an empty one both give an empty array. Where the difference matters, the
    // tests use QFile::exists().
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void TestConfiguration::writeFile(const QString &name, const QByteArray &data) const
{
    const QString dir = m_dir->path() + "/config";
    QDir().mkpath(dir);
    QFile f(dir + "/" + name + ".xml");
    // A failed check leaves only this helper; the test that called it goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The returned parameter works in memory, but each write of it fails. Since the path runs through
// a regular file, this holds for root too, where taking away permissions would not help.
StringConfigParamPtr TestConfiguration::blockedParam()
{
    // A regular file where the configuration directory should be.
    const QString blocker = m_dir->path() + "/blocker";
    QFile f(blocker);
    f.open(QIODevice::WriteOnly);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + "/config"));
    // There is no file to read, so this fails; it is called only to set the file name.
    cfg()->load("blocked");
    return cfg()->createStringParam("K", "d", "", "", false);
}

void TestConfiguration::closeBoxesLater()
{
    // The handler runs only while an event loop turns, which in these tests means inside the QTRY
    // waits. A box opened by a setter thus stays open until the test waits for it.
    connect(&m_boxCloser, &QTimer::timeout, this, [this] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            // A box that was closed can still be among the top-level widgets until it is deleted;
            // without the check for visibility it would be counted again.
            if (!box || !box->isVisible())
                continue;
            // A failed check here leaves only the handler. The box then stays uncounted, and the
            // wait of the test fails as well.
            QVERIFY(!box->isModal());
            QCOMPARE(box->text(), QString("Can't write configuration!"));
            // The reason is set as HTML, so it is turned back into plain text before a test
            // compares it with errorString().
            m_boxReasons << QTextDocumentFragment::fromHtml(box->informativeText()).toPlainText();
            ++m_boxes;
            box->close();
        }
    });
    m_boxCloser.start(20);
}

void TestConfiguration::writesExactDocument()
{
    // No such file exists, so the load fails; it still sets the name of the file that later writes
    // go to.
    cfg()->load("exact");
    // Registered as B, A, C on purpose: the document must list the keys in sorted order.
    cfg()->createStringParam("B.String", "text <&>", "Title", "", false);
    // The last argument shares the parameter between all realms, so it is written only under
    // "default_realm".
    cfg()->createNumericParam("A.Number", 42, "Number", "Desc", true);
    cfg()->createParam(ConfigParam::ByteArray, "C.Bytes", QByteArray("{\"a\":1}"), "Bytes", "", false);
    QVERIFY(cfg()->createRealm("other"));
    // Setting the value writes the file, which is what gets compared. Only the current realm
    // changes, so "other" keeps the default it was created with.
    qSharedPointerDynamicCast<StringConfigParam>(cfg()->getParam("B.String"))->setValue("v\"1\"");

    // In text "<" and "&" are escaped, while ">" and quotes stay as they are. A byte array has its
    // default written as text and its value as hex: {"a":1} becomes 7b2261223a317d.
    const QByteArray expected =
        "<config>\n"
        " <realm title=\"default_realm\">\n"
        "  <param>\n"
        "   <key>A.Number</key>\n"
        "   <title>Number</title>\n"
        "   <description>Desc</description>\n"
        "   <default>42</default>\n"
        "   <value>42</value>\n"
        "   <type>numeric</type>\n"
        "   <ignoreRealm>true</ignoreRealm>\n"
        "  </param>\n"
        "  <param>\n"
        "   <key>B.String</key>\n"
        "   <title>Title</title>\n"
        "   <description></description>\n"
        "   <default>text &lt;&amp;></default>\n"
        "   <value>v\"1\"</value>\n"
        "   <type>string</type>\n"
        "   <ignoreRealm>false</ignoreRealm>\n"
        "  </param>\n"
        "  <param>\n"
        "   <key>C.Bytes</key>\n"
        "   <title>Bytes</title>\n"
        "   <description></description>\n"
        "   <default>{\"a\":1}</default>\n"
        "   <value>7b2261223a317d</value>\n"
        "   <type>bytearray</type>\n"
        "   <ignoreRealm>false</ignoreRealm>\n"
        "  </param>\n"
        " </realm>\n"
        " <realm title=\"other\">\n"
        "  <param>\n"
        "   <key>B.String</key>\n"
        "   <title>Title</title>\n"
        "   <description></description>\n"
        "   <default>text &lt;&amp;></default>\n"
        "   <value>text &lt;&amp;></value>\n"
        "   <type>string</type>\n"
        "   <ignoreRealm>false</ignoreRealm>\n"
        "  </param>\n"
        "  <param>\n"
        "   <key>C.Bytes</key>\n"
        "   <title>Bytes</title>\n"
        "   <description></description>\n"
        "   <default>{\"a\":1}</default>\n"
        "   <value>7b2261223a317d</value>\n"
        "   <type>bytearray</type>\n"
        "   <ignoreRealm>false</ignoreRealm>\n"
        "  </param>\n"
        " </realm>\n"
        "</config>\n";
    QCOMPARE(fileBytes(), expected);
    QCOMPARE(QFileInfo(path()).fileName(), QString("exact.xml"));
}

void TestConfiguration::writesEmptyStoreAndEmptyRealm()
{
    cfg()->load("empty");
    QVERIFY(cfg()->save());
    // A store without parameters still writes a valid document, with the root element closed in
    // itself.
    QCOMPARE(fileBytes(), QByteArray("<config/>\n"));

    // A shared parameter is not copied into a new realm, so "bare" has nothing in it.
    cfg()->createStringParam("Only.Shared", "x", "", "", true);
    QVERIFY(cfg()->createRealm("bare"));
    QVERIFY(cfg()->save());
    QVERIFY(fileBytes().contains(" <realm title=\"bare\"/>\n"));

    // A realm exists only through its parameters.
    cfg()->clear();
    QVERIFY(cfg()->load("empty"));
    QCOMPARE(cfg()->realms(), QStringList() << "default_realm");
}

void TestConfiguration::byteArrayValueIsHex()
{
    cfg()->load("hex");
    // The explicit length of 3 keeps the zero byte, at which a plain C string would end.
    ConfigParamPtr p = cfg()->createParam(ConfigParam::ByteArray, "Bytes", QByteArray("x\0y", 3), "", "", true);
    ByteArrayConfigParamPtr bytes = qSharedPointerDynamicCast<ByteArrayConfigParam>(p);
    QVERIFY(bytes);
    bytes->setValue("abc");
    const QByteArray doc = fileBytes();
    // The letters a, b and c are the bytes 0x61, 0x62 and 0x63.
    QVERIFY(doc.contains("<value>616263</value>"));
    // The default stands as text up to its first zero byte.
    QVERIFY(doc.contains("<default>x</default>"));

    cfg()->clear();
    QVERIFY(cfg()->load("hex"));
    QCOMPARE(qSharedPointerDynamicCast<ByteArrayConfigParam>(cfg()->getParam("Bytes"))->value(), QByteArray("abc"));
}

void TestConfiguration::roundTripThroughFile()
{
    cfg()->load("round");
    cfg()->createStringParam("S", "d", "t", "desc", false)->setValue("value");
    cfg()->createNumericParam("N", 1, "", "", true)->setValue(-17);
    QVERIFY(cfg()->createRealm("r"));
    // Creating a realm does not write the file, so it is saved explicitly before its bytes are
    // taken.
    QVERIFY(cfg()->save());
    const QByteArray first = fileBytes();

    cfg()->clear();
    QVERIFY(cfg()->load("round"));
    QVERIFY(cfg()->save());
    // Read and written again, the file must come out byte for byte the same; otherwise it would
    // drift with each start of the program.
    QCOMPARE(fileBytes(), first);
    QCOMPARE(qSharedPointerDynamicCast<NumericConfigParam>(cfg()->getParam("N"))->value(), -17);
    // A new realm takes the default "d" and not the value that was set in "default_realm".
    QCOMPARE(qSharedPointerDynamicCast<StringConfigParam>(cfg()->getParam("S", "r"))->value(), QString("d"));
}

void TestConfiguration::roundTripOfUnusualText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << QString("<a href=\"x\">&amp; 'q'</a>");
    QTest::newRow("line breaks and tabs") << QString("a\nb\tc");
    // XML 1.0 does not allow U+0001 even as a character reference, yet the store has to bring it
    // back.
    QTest::newRow("control character") << QString("a") + QChar(1) + "b";
    QTest::newRow("cyrillic") << QString::fromUtf8("\xd0\xa0\xd0\xb5\xd0\xb0\xd0\xbb\xd0\xbc");
    QTest::newRow("U+FFFF") << QString("a") + QChar(0xFFFF) + "b";
    QTest::newRow("U+FFFE") << QString("a") + QChar(0xFFFE) + "b";
    // Added as a QChar, since a zero inside the literal would end the string there.
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b";
    // A text of white space alone is easily dropped by an XML reader as mere layout; the same goes
    // for the next row.
    QTest::newRow("one blank") << QString(" ");
    QTest::newRow("line break only") << QString("\n");
    // The sequence "]]>" may not stand literally in XML text, so its ">" needs care where others
    // can stay.
    QTest::newRow("end of a CDATA section") << QString("a]]>b]]>>]>");
    // An XML reader turns "\r\n" and a lone "\r" into "\n", so carriage returns survive only when
    // written as character references.
    QTest::newRow("carriage returns") << QString("a\r\nb\rc\r");
    QTest::newRow("quotes and apostrophes") << QString("\"q\" 'a' \"");
    QTest::newRow("many ampersands") << QString(10000, '&');
    // Half a surrogate pair has no valid form in UTF-8, so it can't be written as plain text.
    QTest::newRow("lone surrogates") << QString("a") + QChar(0xD83D) + "b" + QChar(0xDE00) + "c" + QChar(0xDBFF);
    QTest::newRow("surrogate pair the wrong way round") << QString("a") + QChar(0xDE00) + QChar(0xD83D) + "b";
    // The first unit is alone and the next two form a valid pair, U+1F600. The writer must not
    // match the first with the second.
    QTest::newRow("pair after a lone surrogate") << QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00);
}

void TestConfiguration::roundTripOfUnusualText()
{
    QFETCH(QString, text);
    cfg()->load("unusual");
    // The same text serves as default, title, description and value, so one row tests all four
    // fields.
    cfg()->createStringParam("Text", text, text, text, false)->setValue(text);
    QVERIFY(cfg()->createRealm(text));
    // The doubled text sets this realm's value apart from that of "default_realm". Its write is
    // also the last one and puts the new realm into the file.
    qSharedPointerDynamicCast<StringConfigParam>(cfg()->getParam("Text", text))->setValue(text + text);

    // Emptied first, so that what is compared below can only come from the file.
    cfg()->clear();
    QVERIFY(cfg()->load("unusual"));
    QStringList realms{"default_realm", text};
    // realms() lists in sorted order, and depending on the row the text comes before or after
    // "default_realm".
    realms.sort();
    QCOMPARE(cfg()->realms(), realms);
    ConfigParamPtr p = cfg()->getParam("Text");
    QCOMPARE(p->valueAsVariant().toString(), text);
    QCOMPARE(p->defaultValueAsVariant().toString(), text);
    QCOMPARE(p->title(), text);
    QCOMPARE(p->description(), text);
    QCOMPARE(cfg()->getParam("Text", text)->valueAsVariant().toString(), text + text);
}

// The document as Qt's DOM writer made it, which older versions wrote and
// which every file on disk holds, with the character references they put
// for the characters that the reader takes for the end of its input.
static QByteArray domDocument(const QStringList &realms)
{
    // Built from the store's parameters as they are in memory, so a caller must take it before
    // clearing the store.
    QDomDocument doc;
    QDomElement root = doc.createElement("config");
    doc.appendChild(root);
    for (const QString &realm : realms) {
        QDomElement realmElement = doc.createElement("realm");
        realmElement.setAttribute("title", realm);
        root.appendChild(realmElement);
        for (const ConfigParamPtr &p : cfg()->params(realm)) {
            // A byte array is written in two ways: the default as text, which constData() cuts at
            // the first zero byte, and the value as hex, which keeps all of it.
            const bool bytes = p->type() == ConfigParam::ByteArray;
            const QString texts[] = {
                p->key(), p->title(), p->description(),
                bytes ? QString::fromUtf8(p->defaultValueAsVariant().toByteArray().constData())
                      : p->defaultValueAsVariant().toString(),
                bytes ? QString::fromLatin1(p->valueAsVariant().toByteArray().toHex()) : p->valueAsVariant().toString(),
                bytes ? "bytearray" : (p->type() == ConfigParam::Numeric ? "numeric" : "string"),
                p->ignoreRealm() ? "true" : "false"
            };
            // In the same order as the texts above; the loop below pairs them by index.
            const char *tags[] = { "key", "title", "description", "default", "value", "type", "ignoreRealm" };
            QDomElement paramElement = doc.createElement("param");
            for (int i = 0; i < 7; ++i) {
                QDomElement field = doc.createElement(tags[i]);
                // Even an empty text gets a node, so the element is written as an opening and a
                // closing tag instead of one closed in itself.
                field.appendChild(doc.createTextNode(texts[i]));
                paramElement.appendChild(field);
            }
            realmElement.appendChild(paramElement);
        }
    }
    // The argument is the indent of one blank per level.
    QByteArray document = doc.toByteArray(1);
    document.replace(QByteArray(1, '\0'), "&#x0;");
    // EF BF BE and EF BF BF are the UTF-8 bytes of U+FFFE and U+FFFF. The replacement is made on
    // the finished bytes, where the "&" of a reference is no longer escaped.
    document.replace("\xEF\xBF\xBE", "&#xFFFE;");
    document.replace("\xEF\xBF\xBF", "&#xFFFF;");
    return document;
}

void TestConfiguration::writesTheFormOlderVersionsWrote_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QString("Camera 1");
    // The empty row shows that fields without text are written alike; the realm is left at the
    // default one for it.
    QTest::newRow("empty") << QString();
    QTest::newRow("markup") << QString("<a href=\"x\">&amp; 'q'</a>");
    QTest::newRow("end of a CDATA section") << QString("]]> ]]>> ]> ]]]>");
    QTest::newRow("white space") << QString(" a\r\nb\tc\rd\n ");
    QTest::newRow("control characters") << QString("a") + QChar(1) + QChar(0x1f) + QChar(0x7f) + QChar(0x85) + "b";
    QTest::newRow("NUL and noncharacters") << QString("a") + QChar(0) + QChar(0xFFFE) + QChar(0xFFFF) + "b";
    QTest::newRow("beyond the basic plane") << QString::fromUtf8("\xf0\x9f\x98\x80 \xd0\xa0\xd0\xb5");
    QTest::newRow("lone surrogates") << QString("a") + QChar(0xD83D) + "b" + QChar(0xDE00) + "c";
    QTest::newRow("bidirectional controls") << QString("a") + QChar(0x202E) + "b" + QChar(0x2066) + "c";
    QTest::newRow("ampersands") << QString(2000, '&');
}

// Byte for byte what older versions wrote, for every field and the realm's
// title: the files they left behind and the files written now read alike.
// Only a surrogate without its pair, which they wrote as "?" and so lost,
// is now a character reference. What was written reads back as it was.
void TestConfiguration::writesTheFormOlderVersionsWrote()
{
    QFETCH(QString, text);
    cfg()->load("form");
    // The prefix keeps the three keys apart and keeps them from being empty, as the reader skips a
    // parameter without a key. The added "v" tells the value from the default.
    cfg()->createStringParam("S." + text, text, text, text, false)->setValue(text + "v");
    // Shared between the realms, so it appears only once in the document, whatever realm the row
    // adds.
    cfg()->createNumericParam("N." + text, 7, text, text, true);
    ConfigParamPtr bytes = cfg()->createParam(ConfigParam::ByteArray, "B." + text, text.toUtf8(), text, text, false);
    bytes->setValueAsVariant(text.toUtf8());
    // A realm has a name; the default realm's stands for the empty text.
    if (!text.isEmpty())
        QVERIFY(cfg()->createRealm(text));
    // Creating the realm wrote nothing, so without this save the file would lack it.
    QVERIFY(cfg()->save());

    QByteArray written = fileBytes();
    // True only for the row with lone surrogates, D83D and DE00. Their references are replaced in
    // this copy alone, so that the rest can still be compared byte for byte.
    if (!text.isValidUtf16()) {
        QVERIFY(written.contains("&#xD83D;") && written.contains("&#xDE00;"));
        written.replace("&#xD83D;", "?").replace("&#xDE00;", "?");
    }
    // Must come before the store is cleared, since the expected document is built from it.
    QCOMPARE(written, domDocument(cfg()->realms()));

    const QStringList realms = cfg()->realms();
    cfg()->clear();
    QVERIFY(cfg()->load("form"));
    QCOMPARE(cfg()->realms(), realms);
    QCOMPARE(cfg()->getParam("S." + text)->valueAsVariant().toString(), text + "v");
    // The added realm was created from the defaults, so it holds the bare text without the "v".
    if (!text.isEmpty())
        QCOMPARE(cfg()->getParam("S." + text, text)->valueAsVariant().toString(), text);
    for (const QString &key : { "S." + text, "N." + text, "B." + text }) {
        const ConfigParamPtr p = cfg()->getParam(key);
        QCOMPARE(p->title(), text);
        QCOMPARE(p->description(), text);
    }
    QCOMPARE(cfg()->getParam("S." + text)->defaultValueAsVariant().toString(), text);
    // Only the value is compared for the byte array, since its default is stored just up to the
    // first zero byte.
    QCOMPARE(cfg()->getParam("B." + text)->valueAsVariant().toByteArray(), text.toUtf8());
}

// This helper and doc() wrap an inner part, so that a row shows only what is special about its
// file.
static QByteArray param(const QByteArray &inner)
{
    return "<param>" + inner + "</param>";
}

static QByteArray doc(const QByteArray &realms)
{
    return "<config>" + realms + "</config>";
}

void TestConfiguration::loadEdgeCases_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("realms");
    QTest::addColumn<QStringList>("keys");      // realm/key of every loaded parameter
    QTest::addColumn<QString>("probeKey");      // checked in the first realm listed
    QTest::addColumn<QString>("probeValue");
    QTest::addColumn<QString>("probeTitle");

    // All seven fields, each with a value of its own, so that a mix-up between them would show.
    const QByteArray full = "<key>K</key><title>T</title><description>D</description>"
                            "<default>def</default><value>val</value><type>string</type>"
                            "<ignoreRealm>false</ignoreRealm>";
    QTest::newRow("plain") << doc("<realm title=\"default_realm\">" + param(full) + "</realm>")
                           << QStringList{"default_realm"} << QStringList{"default_realm/K"} << "K" << "val" << "T";
    // The reader goes by depth and not by the names of the outer elements: "group" counts as a
    // realm and "entry" as a parameter, while unknown fields are passed over.
    QTest::newRow("unknown tags") << doc("<group title=\"default_realm\"><entry><extra>x</extra>" + full
                                         + "</entry><foo/></group>")
                                  << QStringList{"default_realm"} << QStringList{"default_realm/K"} << "K" << "val" << "T";
    // Within one parameter a repeated field overwrites the earlier one, and the fields that are
    // not repeated stay.
    QTest::newRow("later field wins") << doc("<realm title=\"default_realm\">" + param(full + "<value>second</value><title>T2</title>") + "</realm>")
                                      << QStringList{"default_realm"} << QStringList{"default_realm/K"} << "K" << "second" << "T2";
    QTest::newRow("field order free") << doc("<realm title=\"default_realm\"><param><type>string</type><value>v</value><key>K</key></param></realm>")
                                      << QStringList{"default_realm"} << QStringList{"default_realm/K"} << "K" << "v" << "";
    // A second parameter with the same key replaces the first as a whole. Nothing is merged, so
    // the title "T" is gone.
    QTest::newRow("duplicate param replaces") << doc("<realm title=\"default_realm\">" + param(full) + param("<key>K</key><type>string</type><value>again</value>") + "</realm>")
                                              << QStringList{"default_realm"} << QStringList{"default_realm/K"} << "K" << "again" << "";
    // Skipped are an empty key, a missing type, an unknown type and a type in the wrong case. The
    // entry after them still loads, so a bad one does not end the reading.
    QTest::newRow("skipped params") << doc("<realm title=\"default_realm\">"
                                           + param("<key></key><type>string</type>")
                                           + param("<key>NoType</key><value>x</value>")
                                           + param("<key>BadType</key><type>datetime</type>")
                                           + param("<key>Caps</key><type>String</type>")
                                           + param("<key>Good</key><type>numeric</type><value>5</value>")
                                           + "</realm>")
                                    << QStringList{"default_realm"} << QStringList{"default_realm/Good"} << "Good" << "5" << "";
    // Without a title the realm's name is empty, and its parameters are still loaded. The second
    // realm has no parameters and so does not appear.
    QTest::newRow("realm without title") << doc("<realm>" + param(full) + "</realm><realm title=\"x\"/>")
                                         << QStringList{""} << QStringList{"/K"} << "K" << "val" << "T";
    // The default does not stand in for a missing value; the value is empty.
    QTest::newRow("missing value is empty") << doc("<realm title=\"default_realm\">" + param("<key>K</key><type>string</type><default>d</default>") + "</realm>")
                                            << QStringList{"default_realm"} << QStringList{"default_realm/K"} << "K" << "" << "";
    // The text of child elements belongs to the value, so "a", "b" and "c" join to "abc".
    QTest::newRow("whole text content") << doc("<realm title=\"default_realm\">" + param("<key>K</key><type>string</type><value>a<b>b</b>c</value>") + "</realm>")
                                        << QStringList{"default_realm"} << QStringList{"default_realm/K"} << "K" << "abc" << "";
    // A document without any settings is valid: the load succeeds and the store stays empty.
    QTest::newRow("empty document element") << QByteArray("<config/>") << QStringList{} << QStringList{} << "" << "" << "";
}

void TestConfiguration::loadEdgeCases()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, realms);
    QFETCH(QStringList, keys);
    QFETCH(QString, probeKey);
    QFETCH(QString, probeValue);
    QFETCH(QString, probeTitle);

    writeFile("edge", file);
    QVERIFY(cfg()->load("edge"));
    QCOMPARE(cfg()->realms(), realms);
    QStringList loaded;
    for (const QString &realm : cfg()->realms()) {
        for (const ConfigParamPtr &p : cfg()->params(realm))
            loaded << realm + "/" + p->key();
    }
    QCOMPARE(loaded, keys);
    if (!probeKey.isEmpty()) {
        // Taken from the listing, because getParam() falls back to the current realm for a realm
        // it does not know and so could hide a wrong name.
        ConfigParamPtr p = cfg()->params(realms.first()).first();
        QCOMPARE(p->key(), probeKey);
        QCOMPARE(p->valueAsVariant().toString(), probeValue);
        QCOMPARE(p->title(), probeTitle);
    }
    // Loading never writes.
    QCOMPARE(fileBytes(), file);
}

void TestConfiguration::loadSkipsDeclarationAndComment()
{
    writeFile("decl", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- hand edited -->\n"
              "<config><realm title=\"default_realm\"><param><key>K</key><type>string</type>"
              "<value>kept</value></param></realm></config>\n");
    QVERIFY(cfg()->load("decl"));
    // Registering after the load hands back the loaded parameter, so the stored value shows
    // instead of "default".
    QCOMPARE(cfg()->createStringParam("K", "default", "", "", false)->value(), QString("kept"));
}

void TestConfiguration::loadKeepsStoreOnFailure()
{
    cfg()->createStringParam("K", "d", "", "", false);
    // This time there is no such file at all; the second attempt finds one that breaks off.
    QVERIFY(!cfg()->load("missing"));
    writeFile("missing", "<config><realm>");
    QVERIFY(!cfg()->load("missing"));
    QVERIFY(!cfg()->errorString().isEmpty());
    // The parameter registered before is still there, so a failed load leaves the program its
    // settings.
    QCOMPARE(cfg()->params().size(), 1);
    // The file name changes even though the load failed, so later writes go to the new file.
    QCOMPARE(QFileInfo(path()).fileName(), QString("missing.xml"));
}

void TestConfiguration::loadedValuesWinOverRegistration()
{
    // Each stored field differs from what is registered below, down to the default and the shared
    // flag, so each check shows which side won.
    writeFile("win", doc("<realm title=\"default_realm\">"
                  + param("<key>Common.ServerAddress</key><title>edited</title><description>by hand</description>"
                          "<default>http://old/</default><value>http://stored/</value><type>string</type>"
                          "<ignoreRealm>true</ignoreRealm>")
                  + "</realm>"));
    QVERIFY(cfg()->load("win"));
    StringConfigParamPtr p = cfg()->createStringParam("Common.ServerAddress", "http://new/", "server address", "", false);
    QVERIFY(p);
    QCOMPARE(p->value(), QString("http://stored/"));
    QCOMPARE(p->defaultValue(), QString("http://old/"));
    QCOMPARE(p->title(), QString("edited"));
    QCOMPARE(p->description(), QString("by hand"));
    QVERIFY(p->ignoreRealm());
}

void TestConfiguration::typeMismatchGivesNullPointer()
{
    writeFile("mismatch", doc("<realm title=\"default_realm\">"
                  + param("<key>Common.Realm</key><value>7</value><type>numeric</type><ignoreRealm>true</ignoreRealm>")
                  + "</realm>"));
    QVERIFY(cfg()->load("mismatch"));
    // The stored type wins over the one asked for, and the result is a null pointer. Callers that
    // can't live with that use createTypedParam() or recreateParam().
    QVERIFY(!cfg()->createStringParam("Common.Realm", "", "", "", true));
    QVERIFY(!qSharedPointerDynamicCast<StringConfigParam>(cfg()->getParam("Common.Realm")));
    // The store makes no parameters of these two types. The call returns null and registers
    // nothing, so the count below stays at 1.
    QVERIFY(!cfg()->createParam(ConfigParam::DateTime, "New.Date", 0, "", "", false));
    QVERIFY(!cfg()->createParam(ConfigParam::ByteArray64, "New.B64", 0, "", "", false));
    QCOMPARE(cfg()->params().size(), 1);
}

void TestConfiguration::numericTextThatIsNoNumber()
{
    writeFile("num", doc("<realm title=\"default_realm\">"
                  + param("<key>N</key><default>zz</default><value>12abc</value><type>numeric</type>")
                  + "</realm>"));
    QVERIFY(cfg()->load("num"));
    NumericConfigParamPtr n = cfg()->createNumericParam("N", 3, "", "", false);
    // "12abc" is read as 0 and not as 12: the whole text must be a number.
    QCOMPARE(n->value(), 0);
    QCOMPARE(n->defaultValue(), 0);
    QVERIFY(cfg()->save());
    // The stored text of the value is kept and written back until a new value is set. The default
    // is held as a number, so "zz" comes out as 0.
    QVERIFY(fileBytes().contains("<value>12abc</value>"));
    QVERIFY(fileBytes().contains("<default>0</default>"));
    n->setValue(8);
    QVERIFY(fileBytes().contains("<value>8</value>"));
}

void TestConfiguration::recreateParamReplacesEverywhere()
{
    writeFile("recreate", doc("<realm title=\"default_realm\">"
                  + param("<key>K</key><value>7</value><type>numeric</type>")
                  + "</realm><realm title=\"r\">"
                  + param("<key>K</key><value>8</value><type>numeric</type>")
                  + "</realm>"));
    QVERIFY(cfg()->load("recreate"));
    // Replaces the parameter in "default_realm" and takes the copies out of the other realms. A
    // copy with the old type would otherwise be found first when that realm is current.
    ConfigParamPtr p = cfg()->recreateParam(ConfigParam::String, "K", "dflt", "Title", "", true);
    QVERIFY(qSharedPointerDynamicCast<StringConfigParam>(p));
    QCOMPARE(cfg()->getParam("K"), p);
    QCOMPARE(cfg()->params("r").size(), 0);
    QCOMPARE(p->valueAsVariant().toString(), QString("dflt"));
    // Replacing the parameter writes nothing, so the file keeps the numeric form until the next
    // write.
    QVERIFY(!QFile::exists(path()) || fileBytes().contains("<type>numeric</type>"));
}

// A key stored with another type is registered anew with the default the
// caller needs, with a line in the log; one of the right type keeps its value.
void TestConfiguration::typedParamOfAnotherStoredType()
{
    writeFile("typed", doc("<realm title=\"default_realm\">"
                  + param("<key>Odd</key><value>7</value><type>numeric</type>")
                  + param("<key>Even</key><value>kept</value><type>string</type>")
                  + "</realm>"));
    QVERIFY(cfg()->load("typed"));
    // Announced before the call; Qt fails the test if the message does not come.
    QTest::ignoreMessage(QtWarningMsg, "Setting Odd is stored with another type; it is registered anew with its default");
    StringConfigParamPtr odd = cfg()->createTypedParam<StringConfigParam>(ConfigParam::String, "Odd", "dflt", "", "", true);
    QVERIFY(odd);
    QCOMPARE(odd->value(), QString("dflt"));
    StringConfigParamPtr even = cfg()->createTypedParam<StringConfigParam>(ConfigParam::String, "Even", "dflt", "", "", true);
    QVERIFY(even);
    QCOMPARE(even->value(), QString("kept"));
}

void TestConfiguration::registrationIsIdempotent()
{
    StringConfigParamPtr a = cfg()->createStringParam("Key", "first", "T1", "D1", false);
    StringConfigParamPtr b = cfg()->createStringParam("Key", "second", "T2", "D2", true);
    // The second call returns the very same object and ignores its own arguments altogether, so
    // several places may register the same key.
    QCOMPARE(a, b);
    QCOMPARE(b->defaultValue(), QString("first"));
    QCOMPARE(b->title(), QString("T1"));
    QVERIFY(!b->ignoreRealm());
    // Registering alone does not create the file.
    QVERIFY(!QFile::exists(path()));
}

void TestConfiguration::firstReadInRealmCopiesValue()
{
    cfg()->load("copy");
    QVERIFY(cfg()->createRealm("office"));
    QVERIFY(cfg()->setRealm("office"));
    // Registered after "office" was created, so that realm has no copy yet. The returned parameter
    // belongs to "default_realm", even though "office" is current.
    StringConfigParamPtr registered = cfg()->createStringParam("Late.Key", "def", "T", "D", false);
    registered->setValue("from default realm");

    StringConfigParamPtr inRealm = qSharedPointerDynamicCast<StringConfigParam>(cfg()->getParam("Late.Key"));
    // The read made a new parameter for the realm, which takes over the value set in
    // "default_realm" and not just the default.
    QVERIFY(inRealm != registered);
    QCOMPARE(inRealm->value(), QString("from default realm"));
    QCOMPARE(inRealm->defaultValue(), QString("def"));
    QCOMPARE(inRealm->title(), QString("T"));

    // From the first read on the two are independent, so a change on one side does not reach the
    // other.
    registered->setValue("changed later");
    QCOMPARE(qSharedPointerDynamicCast<StringConfigParam>(cfg()->getParam("Late.Key"))->value(),
             QString("from default realm"));
    // A second read finds the copy and does not make another.
    QCOMPARE(cfg()->getParam("Late.Key"), inRealm);
    QCOMPARE(cfg()->getParam("Late.Key", "default_realm"), registered);
}

void TestConfiguration::createRealmUsesDefaults()
{
    cfg()->createStringParam("K", "def", "", "", false)->setValue("set");
    cfg()->createStringParam("Shared", "s", "", "", true);
    QVERIFY(cfg()->createRealm("new"));
    // Creating a realm does not switch to it; that takes setRealm().
    QCOMPARE(cfg()->currentRealm(), QString("default_realm"));
    QCOMPARE(cfg()->params("new").size(), 1);
    // The value comes from the default "def" and not from "set", unlike the copy that a first read
    // makes.
    QCOMPARE(cfg()->getParam("K", "new")->valueAsVariant().toString(), QString("def"));
    // A name that exists is refused, as is an empty one, so an existing realm is not reset to
    // defaults.
    QVERIFY(!cfg()->createRealm("new"));
    QVERIFY(!cfg()->createRealm(""));
}

void TestConfiguration::unknownRealmReadsCurrentRealm()
{
    cfg()->createStringParam("K", "def", "", "", false);
    QVERIFY(cfg()->createRealm("a"));
    QVERIFY(cfg()->setRealm("a"));
    ConfigParamPtr inA = cfg()->getParam("K", "a");
    // An unknown name does not fail: it gives the parameter of the current realm, here "a", and so
    // does an empty name. No realm is created on the way.
    QCOMPARE(cfg()->getParam("K", "no such realm"), inA);
    QCOMPARE(cfg()->getParam("K", ""), inA);
    QVERIFY(!cfg()->realms().contains("no such realm"));
}

void TestConfiguration::ignoreRealmIsShared()
{
    cfg()->load("shared");
    StringConfigParamPtr shared = cfg()->createStringParam("Shared", "s", "", "", true);
    QVERIFY(cfg()->createRealm("a"));
    QVERIFY(cfg()->setRealm("a"));
    QCOMPARE(cfg()->getParam("Shared"), shared);
    // Asking with a realm's name still gives the one shared object, so the change is seen in all
    // realms.
    qSharedPointerDynamicCast<StringConfigParam>(cfg()->getParam("Shared", "a"))->setValue("everywhere");
    QCOMPARE(shared->value(), QString("everywhere"));
    QVERIFY(cfg()->params("a").isEmpty());
}

void TestConfiguration::renameRealm()
{
    cfg()->createStringParam("K", "def", "", "", false);
    QVERIFY(cfg()->createRealm("a"));
    QVERIFY(cfg()->createRealm("b"));
    QVERIFY(cfg()->setRealm("a"));
    ConfigParamPtr inA = cfg()->getParam("K");
    QVERIFY(cfg()->renameRealm("a", "c"));
    // The current realm was the renamed one, so the current name follows; its parameters stay the
    // same objects, and pointers held by callers remain valid.
    QCOMPARE(cfg()->currentRealm(), QString("c"));
    QCOMPARE(cfg()->getParam("K"), inA);
    // Onto an existing name: that realm's values are replaced.
    QVERIFY(cfg()->renameRealm("c", "b"));
    // The parameter of the realm that was "a" now stands in "b", and the one "b" had before is
    // gone.
    QCOMPARE(cfg()->getParam("K", "b"), inA);
    QCOMPARE(cfg()->realms(), QStringList() << "b" << "default_realm");
    QVERIFY(!cfg()->renameRealm("gone", "x"));
    // Renaming changes only the store; the file follows with the next write.
    QVERIFY(!QFile::exists(path()));
}

void TestConfiguration::renameDefaultRealmRefused()
{
    cfg()->createStringParam("K", "def", "", "", false);
    QVERIFY(cfg()->createRealm("a"));
    // Refused in both directions: other realms are filled from "default_realm", so it may neither
    // vanish nor be overwritten.
    QVERIFY(!cfg()->renameRealm("default_realm", "x"));
    QVERIFY(!cfg()->renameRealm("a", "default_realm"));
    QCOMPARE(cfg()->realms(), QStringList() << "a" << "default_realm");
    QVERIFY(cfg()->getParam("K", "default_realm"));
}

void TestConfiguration::resetParam()
{
    cfg()->load("reset");
    cfg()->createStringParam("K", "def", "", "", false)->setValue("base");
    QVERIFY(cfg()->createRealm("a"));
    qSharedPointerDynamicCast<StringConfigParam>(cfg()->getParam("K", "a"))->setValue("mine");
    // With the file gone, its return shows that resetParam() has written.
    QFile::remove(path());
    QVERIFY(cfg()->resetParam("K", "a"));
    QVERIFY(QFile::exists(path()));
    // In a realm of its own, the reset removes the copy instead of setting it to the default.
    QVERIFY(cfg()->params("a").isEmpty());
    QFile::remove(path());
    // Nothing is left to reset here, and in the next line there is no such realm. Both return
    // false and leave the file unwritten.
    QVERIFY(!cfg()->resetParam("K", "a"));
    QVERIFY(!cfg()->resetParam("K", "nope"));
    QVERIFY(!QFile::exists(path()));
    // The next read copies the "default_realm" value anew.
    QCOMPARE(cfg()->getParam("K", "a")->valueAsVariant().toString(), QString("base"));
}

void TestConfiguration::resetParamInDefaultRealmKeepsKey()
{
    cfg()->load("resetdefault");
    StringConfigParamPtr p = cfg()->createStringParam("K", "def", "", "", false);
    // A parameter that only has its default reports no value of its own, although value() returns
    // that default.
    QVERIFY(!p->hasValue());
    p->setValue("set");
    QVERIFY(p->hasValue());
    QVERIFY(cfg()->resetParam("K"));
    // In "default_realm" the parameter stays registered and only goes back to its default, so
    // pointers held elsewhere keep working.
    QCOMPARE(cfg()->getParam("K"), p);
    QCOMPARE(p->value(), QString("def"));
    QVERIFY(!p->hasValue());
    // Read from the file, it holds a value of its own.
    QVERIFY(cfg()->load("resetdefault"));
    // The reset wrote the default into the value field. Once it is read back from there, it counts
    // as set.
    QVERIFY(cfg()->createStringParam("K", "def", "", "", false)->hasValue());
}

void TestConfiguration::setRealmUnknownRefused()
{
    cfg()->createStringParam("K", "def", "", "", false);
    // A refused name must leave the current realm as it was.
    QVERIFY(!cfg()->setRealm("nope"));
    QCOMPARE(cfg()->currentRealm(), QString("default_realm"));
    QVERIFY(cfg()->setRealm("default_realm"));
}

void TestConfiguration::listingsAreSorted()
{
    // An empty store has no realm at all; "default_realm" appears with the first parameter.
    QVERIFY(cfg()->realms().isEmpty());
    for (const char *key : { "b.key", "C.key", "a.key" })
        cfg()->createStringParam(key, "", "", "", false);
    for (const char *realm : { "zeta", "Alpha", "mid" })
        QVERIFY(cfg()->createRealm(realm));
    QCOMPARE(cfg()->realms(), QStringList() << "Alpha" << "default_realm" << "mid" << "zeta");
    QStringList keys;
    for (const ConfigParamPtr &p : cfg()->params())
        keys << p->key();
    // Sorted by character code, so capitals come before small letters, and "C.key" stands ahead of
    // "a.key".
    QCOMPARE(keys, QStringList() << "C.key" << "a.key" << "b.key");
}

void TestConfiguration::fileWrittenWhen_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("written");
    // The counter numbers the rows from 0 and must match the case labels in fileWrittenWhen(), so
    // a new row also shifts the labels after it.
    int op = 0;
    QTest::newRow("register") << op++ << false;
    QTest::newRow("createRealm") << op++ << false;
    QTest::newRow("setRealm") << op++ << false;
    QTest::newRow("renameRealm") << op++ << false;
    QTest::newRow("load") << op++ << false;
    QTest::newRow("read in default_realm") << op++ << false;
    QTest::newRow("read copied realm") << op++ << false;
    QTest::newRow("first read in other realm") << op++ << true;
    // Setting a value writes even when nothing has changed.
    QTest::newRow("setValue same value") << op++ << true;
    QTest::newRow("setValueAsVariant") << op++ << true;
    QTest::newRow("resetParam") << op++ << true;
    QTest::newRow("resetParam refused") << op++ << false;
    QTest::newRow("save") << op++ << true;
}

void TestConfiguration::fileWrittenWhen()
{
    QFETCH(int, operation);
    QFETCH(bool, written);

    cfg()->load("when");
    StringConfigParamPtr p = cfg()->createStringParam("K", "def", "", "", false);
    QVERIFY(cfg()->createRealm("copied"));
    // Registered after the realm "copied" was created: that realm has "K" but not "Late", which
    // the rows on first reads and on the refused reset rely on.
    cfg()->createStringParam("Late", "late", "", "", false);
    QVERIFY(cfg()->save());
    const QByteArray before = fileBytes();
    // The file is removed, so after the operation its mere existence tells whether there was a
    // write.
    QVERIFY(QFile::remove(path()));

    switch (operation) {
    case 0: cfg()->createStringParam("Another", "", "", "", false); break;
    case 1: QVERIFY(cfg()->createRealm("more")); break;
    case 2: QVERIFY(cfg()->setRealm("copied")); break;
    case 3: QVERIFY(cfg()->renameRealm("copied", "renamed")); break;
    // Loading needs a file, so the old content is put back first, compared after the load, and
    // removed again to leave the final check meaningful.
    case 4: {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
        f.close();
        QVERIFY(cfg()->load("when"));
        QCOMPARE(fileBytes(), before);
        QVERIFY(QFile::remove(path()));
        break;
    }
    case 5: cfg()->getParam("K"); break;
    case 6: cfg()->getParam("K", "copied"); break;
    case 7: cfg()->getParam("Late", "copied"); break;
    case 8: p->setValue(p->value()); break;
    // Even an invalid variant counts as setting a value and is written.
    case 9: p->setValueAsVariant(QVariant()); break;
    case 10: QVERIFY(cfg()->resetParam("K", "copied")); break;
    case 11: QVERIFY(!cfg()->resetParam("Late", "copied")); break;
    case 12: QVERIFY(cfg()->save()); break;
    }
    QCOMPARE(QFile::exists(path()), written);
}

void TestConfiguration::copyWriteHappensBeforeInsert()
{
    cfg()->load("order");
    cfg()->createStringParam("K", "def", "", "", false)->setValue("v");
    QVERIFY(cfg()->createRealm("r"));
    // Registered after the realm was created, so the read below has to make the copy.
    cfg()->createStringParam("Late", "late", "", "", false);
    cfg()->getParam("Late", "r");
    // The write made by the copy itself does not hold the copy yet.
    QCOMPARE(fileBytes().count("<key>Late</key>"), 1);
    QVERIFY(cfg()->save());
    // Now the key stands under both realms. Until some later write, the copy made by a read exists
    // only in memory.
    QCOMPARE(fileBytes().count("<key>Late</key>"), 2);
}

void TestConfiguration::unreadableFileIsKept()
{
    const QByteArray broken = "<config><realm title=\"default_realm\"><param><key>Lost";
    writeFile("broken", broken);
    QVERIFY(!cfg()->load("broken"));
    QCOMPARE(fileBytes(), broken);
    // The load left the broken file alone; it is this first write that moves it aside and puts a
    // new file in its place.
    cfg()->createStringParam("K", "d", "", "", false)->setValue("new");
    QFile kept(path() + ".bad");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), broken);
    QVERIFY(fileBytes().contains("<value>new</value>"));

    // Only once: the next write leaves the kept copy alone.
    QVERIFY(QFile::remove(path() + ".bad"));
    QVERIFY(cfg()->save());
    QVERIFY(!QFile::exists(path() + ".bad"));
}

void TestConfiguration::unreadableCopiesAreNumbered()
{
    // Three starts, each with a broken file: no copy replaces an earlier one.
    const QList<QByteArray> broken = { "<config><realm>", "not xml at all", "<config></realm>" };
    for (const QByteArray &content : broken) {
        // Emptying the store stands for a new start of the program.
        cfg()->clear();
        writeFile("numbered", content);
        QVERIFY(!cfg()->load("numbered"));
        // This write moves the broken file aside, and the next round then puts another broken one
        // in the same place.
        cfg()->createStringParam("K", "d", "", "", false)->setValue("new");
    }
    // The first copy takes the plain name, and the later ones get the next free number.
    const QStringList kept = { path() + ".bad", path() + ".bad.1", path() + ".bad.2" };
    for (int i = 0; i < kept.size(); ++i) {
        QFile f(kept.at(i));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(kept.at(i)));
        QCOMPARE(f.readAll(), broken.at(i));
    }
    QVERIFY(fileBytes().contains("<value>new</value>"));
}

void TestConfiguration::refusedEntries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Deep enough to overflow the stack of a reader that descends per level.
    QTest::newRow("deep nesting") << "deep" << "nested deeper than 8 levels";
    // The wording after this depends on the limit, so only its start is compared.
    QTest::newRow("too large") << "large" << "larger than";
    QTest::newRow("fifo") << "fifo" << "not a regular file";
    QTest::newRow("link to /dev/zero") << "devzero" << "not a regular file";
    QTest::newRow("directory") << "directory" << "not a regular file";
    QTest::newRow("link to unparsable file") << "link" << "at line";
    QTest::newRow("link to nowhere") << "dangling" << "No such file";
    // The reader's message quotes the file; its "%2" stays as it is.
    QTest::newRow("unknown encoding") << "encoding" << "%2 is an invalid encoding name. at line 1, column";
}

// Whatever stands where the settings file should be, the start neither
// hangs nor crashes: the entry is refused with a reason, the defaults
// apply, and the next write moves the entry aside without touching what a
// link points at.
void TestConfiguration::refusedEntries()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QVERIFY(QDir().mkpath(m_dir->path() + "/config"));
    // Put together by hand, since the entry must stand there before load() sets the store's file
    // name.
    const QString file = m_dir->path() + "/config/odd.xml";
    const QString target = m_dir->path() + "/elsewhere.txt";
    const QByteArray targetText = "not a settings file\n";
    QByteArray keptText;
    if (kind == "deep") {
        // 70,000 elements inside each other, far beyond the limit of 8.
        keptText = "<config>" + QByteArray("<a>").repeated(70000) + "x" + QByteArray("</a>").repeated(70000)
                   + "</config>";
        writeFile("odd", keptText);
    } else if (kind == "encoding") {
        keptText = "<?xml version='1.0' encoding='%2'?><config/>";
        writeFile("odd", keptText);
    } else if (kind == "large") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sparse: costs no disk, but reading it whole would cost gigabytes.
        QVERIFY(f.resize(qint64(3) << 30));
    } else if (kind == "fifo") {
        // Opening a named pipe for reading blocks until somebody writes, so the type must be
        // checked before the entry is opened in the usual way.
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == "devzero") {
        // Reading this device never comes to an end, so a reader that went on to the end of the
        // file would not return.
        QVERIFY(QFile::link("/dev/zero", file));
    } else if (kind == "directory") {
        QVERIFY(QDir().mkpath(file));
    } else {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(targetText);
        f.close();
        QVERIFY(QFile::link(kind == "link" ? target : m_dir->path() + "/missing.xml", file));
    }
    // Noted now, because the write below puts a regular file in the place of the link.
    const bool isLink = QFileInfo(file).isSymLink();

    // The reason is escaped, since it may hold characters with a meaning in a pattern, such as the
    // dot.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Settings file .*odd\\.xml is not readable: .*"
                                                          + QRegularExpression::escape(reason)));
    QVERIFY(!cfg()->load("odd"));
    QVERIFY2(cfg()->errorString().contains(reason), qPrintable(cfg()->errorString()));
    QVERIFY(cfg()->realms().isEmpty());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Unreadable settings file kept as .*odd\\.xml\\.bad$"));
    // The first write after the refusal, so it is the one that moves the odd entry aside.
    cfg()->createStringParam("K", "d", "", "", false)->setValue("new");
    const QFileInfo written(path());
    QVERIFY(written.isFile());
    // The new file must not be written through the link, as that would overwrite what the link
    // points at.
    QVERIFY(!written.isSymLink());
    QVERIFY(fileBytes().contains("<value>new</value>"));

    const QFileInfo kept(path() + ".bad");
    // The entry itself is moved, so a link is kept as a link.
    QCOMPARE(kept.isSymLink(), isLink);
    if (kind == "deep") {
        QFile f(kept.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), keptText);
    }
    // The kept entry is still the pipe; its content was neither read nor copied.
    if (kind == "fifo")
        QVERIFY(!kept.isFile() && kept.exists());
    if (kind == "link") {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), targetText);
    }
}

// A link to a settings file that reads well stays a link: the file behind
// it is the one rewritten, as the user set it up.
void TestConfiguration::linkToReadableFileIsWrittenThrough()
{
    writeFile("real", "<config><realm title=\"default_realm\"><param><key>K</key><type>string</type>"
                      "<value>stored</value></param></realm></config>");
    const QString real = m_dir->path() + "/config/real.xml";
    QVERIFY(QFile::link(real, m_dir->path() + "/config/linked.xml"));
    QVERIFY(cfg()->load("linked"));
    QCOMPARE(cfg()->createStringParam("K", "d", "", "", false)->value(), QString("stored"));
    // A write that simply put a new file in place would turn the link into a regular file and
    // leave the real one outdated.
    qSharedPointerDynamicCast<StringConfigParam>(cfg()->getParam("K"))->setValue("changed");
    QVERIFY(QFileInfo(path()).isSymLink());
    QFile f(real);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("<value>changed</value>"));
    QVERIFY(!QFileInfo::exists(path() + ".bad"));
}

void TestConfiguration::nestingLimit_data()
{
    QTest::addColumn<int>("extraLevels");
    QTest::addColumn<bool>("accepted");
    // config, realm, param and value are four levels.
    QTest::newRow("at the limit") << Configuration::MaxNesting - 4 << true;
    // With a limit of 8 the first row adds 4 levels to the four and is accepted; this one adds 5
    // and makes 9.
    QTest::newRow("one deeper") << Configuration::MaxNesting - 3 << false;
}

void TestConfiguration::nestingLimit()
{
    QFETCH(int, extraLevels);
    QFETCH(bool, accepted);
    // Each "<b>" adds one level inside the value, while its text stays "x".
    const QByteArray inner = QByteArray("<b>").repeated(extraLevels) + "x" + QByteArray("</b>").repeated(extraLevels);
    const QByteArray document = doc("<realm title=\"default_realm\">"
                                    + param("<key>K</key><type>string</type><value>" + inner + "</value>")
                                    + "</realm>");
    // parseDocument() works on bytes and fills the map it is given, so this test needs neither a
    // file nor the shared store.
    Configuration::RealmMap realms;
    QString error;
    QCOMPARE(Configuration::parseDocument(document, &realms, &error), accepted);
    if (accepted)
        QCOMPARE(realms.value("default_realm").value("K")->valueAsVariant().toString(), QString("x"));
    else
        QVERIFY(error.contains("nested deeper than"));
}

void TestConfiguration::newFilesArePrivate()
{
    const QString configHome = m_dir->path() + "/fresh/config";
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    // With this mask new folders would usually get 755 and new files 644, so the narrower rights
    // below must come from the store. The mask belongs to the whole process, so it is put back
    // right after the write.
    const mode_t oldMask = umask(022);
    cfg()->load("private");
    cfg()->createStringParam("K", "d", "", "", false)->setValue("v");
    umask(oldMask);

    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Qt also reports the owner's rights as the user's rights.
    const QFile::Permissions user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    // The folder above the configuration directory is new too and must be just as private.
    QCOMPARE(QFile::permissions(m_dir->path() + "/fresh"), owner | user);
    QCOMPARE(QFile::permissions(configHome), owner | user);
    QCOMPARE(QFile::permissions(path()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // A file that exists keeps the mode its owner gave it.
    QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                              | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(cfg()->save());
    QVERIFY(QFile::permissions(path()) & QFile::ReadOther);
}

void TestConfiguration::failedWriteIsReported()
{
    StringConfigParamPtr p = blockedParam();

    // Started before the write, so that the box is closed as soon as the test waits.
    closeBoxesLater();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't write configuration .*blocked\\.xml"));
    p->setValue("kept in memory");
    QTRY_COMPARE(m_boxes, 1);
    // The setter has no return value to report the failure with; the new value stays in memory,
    // and a later write can still save it.
    QCOMPARE(p->value(), QString("kept in memory"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't write configuration"));
    QVERIFY(!cfg()->save());
    QVERIFY(!cfg()->errorString().isEmpty());
    // Each failed write opens a box of its own, hence the rising count.
    QTRY_COMPARE(m_boxes, 2);

    // The settings file's place taken by a directory.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path() + "/config"));
    // path() follows the changed variable without a new load(), so the folder is made exactly
    // where the file would go.
    QVERIFY(QDir().mkpath(path()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't write configuration"));
    QVERIFY(!cfg()->save());
    QTRY_COMPARE(m_boxes, 3);
}

// The failing setter returns at once: no event loop runs inside it, so no
// other slot of the program can run while its caller is in the middle of
// something (holding a lock, for one).
void TestConfiguration::failedWriteRunsNoEventLoop()
{
    StringConfigParamPtr p = blockedParam();

    bool ranInside = false;
    // A timer of 0 ms fires as soon as an event loop turns. Had setValue() run one, as a modal box
    // does with exec(), the flag would be set when it returns.
    QTimer::singleShot(0, this, [&ranInside] { ranInside = true; });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't write configuration"));
    p->setValue("v");
    QVERIFY(!ranInside);
    QVERIFY(!QApplication::activeModalWidget());

    // Started only after the checks, so that its own timer plays no part in them.
    closeBoxesLater();
    QTRY_COMPARE(m_boxes, 1);
    // Shows that the timer was really pending: it fires as soon as the test itself runs the event
    // loop.
    QVERIFY(ranInside);
}

void TestConfiguration::failedWriteKeepsOldFile()
{
    cfg()->load("full");
    ByteArrayConfigParamPtr p = qSharedPointerDynamicCast<ByteArrayConfigParam>(
        cfg()->createParam(ConfigParam::ByteArray, "Blob", QByteArray(), "", "", false));
    p->setValue("small");
    const QByteArray before = fileBytes();
    QVERIFY(!before.isEmpty());

    // A file size limit stands in for a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit returns an error instead of ending the
    // process.
    rlimit old;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Leaves room for 64 bytes more than the present file, while 4096 bytes written as hex take
    // 8192 characters.
    small.rlim_cur = before.size() + 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);

    closeBoxesLater();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't write configuration"));
    p->setValue(QByteArray(4096, 'x'));
    // The limit holds for the whole process, so it is lifted before any check that could leave the
    // test early.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);

    QTRY_COMPARE(m_boxes, 1);
    // The old content is complete, so the new one was not written over it in place.
    QCOMPARE(fileBytes(), before);
    // A temporary file that was begun must not stay behind either.
    QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files), QStringList() << "full.xml");
}

void TestConfiguration::fileTooLargeToReadIsNotWritten_data()
{
    QTest::addColumn<int>("extra"); // bytes beyond the largest file that is read
    QTest::addColumn<QChar>("filler");
    QTest::newRow("at the limit") << 0 << QChar('x');
    QTest::newRow("one byte more") << 1 << QChar('x');
    QTest::newRow("ampersands, each written as five bytes") << 5 << QChar('&');
}

// The writer makes no file that the reader refuses: the next start would
// set it aside and lose every setting. The write fails as any write does,
// the old file stays and the value stays in memory.
void TestConfiguration::fileTooLargeToReadIsNotWritten()
{
    QFETCH(int, extra);
    QFETCH(QChar, filler);
    cfg()->load("large");
    StringConfigParamPtr p = cfg()->createStringParam("Large", "", "", "", false);
    cfg()->createStringParam("Server", "", "", "", true)->setValue("kept");
    // Sets the starting point: the size of the document with an empty value, from which the length
    // of the filler is worked out.
    p->setValue(QString());
    const QByteArray before = fileBytes();
    const int fillerSize = filler == '&' ? 5 : 1;
    // Each filler character adds 1 byte, or 5 when it is written as "&amp;". Adding fillerSize - 1
    // rounds the division up, so that the document is at least extra bytes above the limit, and
    // with "x" exactly that many.
    const QString value((Configuration::MaxFileSize - before.size() + extra + fillerSize - 1) / fillerSize, filler);

    closeBoxesLater();
    // At the limit no warning is announced, because that write has to succeed.
    if (extra > 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't write configuration .*large\\.xml: the settings "
                                                              "would take \\d+ bytes, more than the 4194304 that are read"));
    p->setValue(value);
    QCOMPARE(p->value(), value);
    if (extra == 0) {
        // The largest document that may be written is also read back, so writer and reader agree
        // on the limit to the byte.
        QCOMPARE(fileBytes().size(), Configuration::MaxFileSize);
        cfg()->clear();
        QVERIFY(cfg()->load("large"));
        QCOMPARE(cfg()->getParam("Large")->valueAsVariant().toString(), value);
        return;
    }
    QTRY_COMPARE(m_boxes, 1);
    QCOMPARE(fileBytes(), before);
    // Hidden files are listed too, since a leftover temporary file could have a name starting with
    // a dot.
    QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList() << "large.xml");

    // A smaller value is written again.
    p->setValue("small");
    // A write that succeeds clears the error text of the failed one.
    QVERIFY(cfg()->errorString().isEmpty());
    cfg()->clear();
    QVERIFY(cfg()->load("large"));
    QCOMPARE(cfg()->getParam("Large")->valueAsVariant().toString(), QString("small"));
    // The other setting came through the refused write unharmed.
    QCOMPARE(cfg()->getParam("Server")->valueAsVariant().toString(), QString("kept"));
}

void TestConfiguration::failedWriteSaysWhy_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason"); // a part of what the box says
    QTest::newRow("settings too large") << "large" << "more than the 4194304 that are read";
    // Not even root makes a folder under a regular file.
    QTest::newRow("folder under a regular file") << "blocked" << "can't create the directory";
    QTest::newRow("file's place taken by a folder") << "folder" << "directory";
    // A file size limit stands in for a full disk.
    QTest::newRow("disk full") << "full" << "File too large";
}

// The warning box of a refused write says why, as the log line does: the
// text stays "Can't write configuration!", the reason comes below it.
void TestConfiguration::failedWriteSaysWhy()
{
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    StringConfigParamPtr p;
    QString value = "v";
    if (cause == "blocked") {
        p = blockedParam();
    } else {
        cfg()->load(cause);
        p = cfg()->createStringParam("K", "", "", "", false);
        // Makes a regular file first; "folder" then replaces it, and "full" takes its size as the
        // base of the limit.
        p->setValue("small");
    }
    // The value alone is as large as the limit, so with the markup around it the document is too
    // large.
    if (cause == "large")
        value = QString(Configuration::MaxFileSize, 'x');
    else if (cause == "folder")
        QVERIFY(QFile::remove(path()) && QDir().mkpath(path()));
    rlimit old;
    // Read for each cause, so that the limit can be put back below without asking which one it
    // was.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    if (cause == "full") {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = fileBytes().size() + 64;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // 4096 characters against the 64 bytes of room left by the limit.
        value = QString(4096, 'x');
    }

    closeBoxesLater();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't write configuration"));
    p->setValue(value);
    // Put back before the checks, which may leave the test early.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
    QTRY_COMPARE(m_boxes, 1);
    QVERIFY(!cfg()->errorString().isEmpty());
    // Box and errorString() must give the same reason, and there must be exactly one box.
    QCOMPARE(m_boxReasons, QStringList{cfg()->errorString()});
    QVERIFY2(m_boxReasons.first().contains(reason), qPrintable(m_boxReasons.first()));
}

void TestConfiguration::unregisteredReadStops()
{
    // Reading a key that was not registered ends the process, so it has to happen in a child. The
    // child is this same program, started with an option that main() knows.
    QProcess child;
    // Joins the error output to the standard output, so that readAll() also gets a message written
    // to the former.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { "--read-unregistered" });
    QVERIFY(child.waitForFinished(30000));
    // The child must not return from main() with some exit code, even a bad one; it has to be
    // stopped on the spot.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY2(child.readAll().contains("Never.Registered: attempt to get unregistered parameter"), "no message");
}

int main(int argc, char **argv)
{
    // Handled before the tests are set up, so the child does only the one read and never starts a
    // test run of its own.
    if (argc > 1 && qstrcmp(argv[1], "--read-unregistered") == 0) {
        QCoreApplication app(argc, argv);
        Configuration::instance()->createStringParam("Registered", "", "", "", false);
        // The process is expected to end inside this call, after printing the key.
        ConfigParamPtr p = Configuration::instance()->getParam("Never.Registered");
        // Not reached; a null dereference here would crash without the message.
        return p->key().size();
    }
    // The warning boxes are widgets, so the tests need a QApplication; the child above gets by
    // with a QCoreApplication.
    QApplication app(argc, argv);
    TestConfiguration test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_configuration.moc"
