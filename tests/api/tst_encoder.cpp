#include "core/common/encoder.h"
#include "core/common/namwrapper.h"

#include <QStringList>
#include <QUrl>
#include <QtTest>

class TestEncoder : public QObject
{
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void valuesNeverAddFields();

    void namIsOneManager();
    void scrubUrl_data();
    void scrubUrl();
    void scrubText_data();
    void scrubText();
    void scrubErrorTextOfUrl();
};

void TestEncoder::encode_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("nested map and list")
        << QVariant(QVariantMap{{"a", 1}, {"b", QVariantMap{{"c", "x+y"}}}, {"d", QVariantList{1, 2}}})
        << QByteArray("a=1&b[c]=x%2By&d[]=1&d[]=2");
    QTest::newRow("keys sorted") << QVariant(QVariantMap{{"b", 1}, {"a", 2}}) << QByteArray("a=2&b=1");
    QTest::newRow("empty map") << QVariant(QVariantMap()) << QByteArray();
    QTest::newRow("only an empty list") << QVariant(QVariantMap{{"a", QVariantList()}}) << QByteArray();
    QTest::newRow("only an empty map") << QVariant(QVariantMap{{"a", QVariantMap()}}) << QByteArray();
    QTest::newRow("invalid value") << QVariant(QVariantMap{{"a", QVariant()}, {"b", 1}}) << QByteArray("a=&b=1");
    QTest::newRow("list of lists")
        << QVariant(QVariantMap{{"a", QVariantList{QVariantList{1, 2}, QVariantList{3}}}})
        << QByteArray("a[][]=1&a[][]=2&a[][]=3");
    QTest::newRow("map in list") << QVariant(QVariantMap{{"a", QVariantList{QVariantMap{{"k", "v"}}}}})
                                 << QByteArray("a[][k]=v");
    QTest::newRow("string list of one") << QVariant(QVariantMap{{"a", QStringList{"x"}}}) << QByteArray("a=x");
    QTest::newRow("string list of two") << QVariant(QVariantMap{{"a", QStringList{"x", "y"}}})
                                        << QByteArray("a=");
    QTest::newRow("reserved bytes in value")
        << QVariant(QVariantMap{{"q", "a&b=c d+e/f?g#h[i]%"}})
        << QByteArray("q=a%26b%3Dc%20d%2Be%2Ff%3Fg%23h%5Bi%5D%25");
    QTest::newRow("reserved bytes in keys")
        << QVariant(QVariantMap{{"a b&c", QVariantMap{{"x]=y", "1"}}}})
        << QByteArray("a%20b%26c[x%5D%3Dy]=1");
    QTest::newRow("unreserved kept") << QVariant(QVariantMap{{"k", "AZaz09-._~"}})
                                     << QByteArray("k=AZaz09-._~");
    QTest::newRow("non-ASCII as UTF-8")
        << QVariant(QVariantMap{{QString::fromUtf8("ключ"), QString::fromUtf8("Камера №1")}})
        << QByteArray("%D0%BA%D0%BB%D1%8E%D1%87=%D0%9A%D0%B0%D0%BC%D0%B5%D1%80%D0%B0%20%E2%84%961");
    QTest::newRow("scalars") << QVariant(QVariantMap{{"b", true}, {"d", 1.5}, {"n", -3}})
                             << QByteArray("b=true&d=1.5&n=-3");
    QTest::newRow("bytes pass through") << QVariant(QByteArray("--B\r\nraw&body=1")) << QByteArray("--B\r\nraw&body=1");
    QTest::newRow("text passes through") << QVariant(QString("a=1&b")) << QByteArray("a=1&b");
    QTest::newRow("invalid passes through") << QVariant() << QByteArray();
    QTest::newRow("list passes through") << QVariant(QVariantList{1, 2}) << QByteArray();
}

void TestEncoder::encode()
{
    QFETCH(QVariant, data);
    QFETCH(QByteArray, expected);
    QCOMPARE(Encoder::encode(data), expected);
}

// A value that holds the separators must come back as one field.
void TestEncoder::valuesNeverAddFields()
{
    const QString tricky = QStringLiteral("x&admin=1&pw=a+b c");
    const QByteArray body = Encoder::encode(QVariantMap{{"name", tricky}, {"z", "2"}});
    const QList<QByteArray> fields = body.split('&');
    QCOMPARE(fields.size(), 2);
    const QList<QByteArray> pair = fields.first().split('=');
    QCOMPARE(pair.size(), 2);
    QCOMPARE(pair.at(0), QByteArray("name"));
    QCOMPARE(QUrl::fromPercentEncoding(pair.at(1)), tricky);
}

void TestEncoder::namIsOneManager()
{
    NAMWrapper *wrapper = NAMWrapper::instance();
    QVERIFY(wrapper);
    QCOMPARE(NAMWrapper::instance(), wrapper);
    QVERIFY(wrapper->nam());
    QCOMPARE(NAMWrapper::instance()->nam(), wrapper->nam());
    QVERIFY(!wrapper->nam()->parent());
}

void TestEncoder::scrubUrl_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("expected");

    QTest::newRow("session opening")
        << QUrl("http://10.0.0.5:8080/VorlanFacade/session?client=pelvorn&pw=s3cret&url=pelvorn&user=admin")
        << QString("http://10.0.0.5:8080/VorlanFacade/session?client=pelvorn&pw=***&url=pelvorn&user=admin");
    QTest::newRow("encoded secret") << QUrl("http://h/p?pw=a%26b%20c%3D&user=u")
                                    << QString("http://h/p?pw=***&user=u");
    QTest::newRow("secret with blank") << QUrl("http://h/p?pw=a b&x=1") << QString("http://h/p?pw=***&x=1");
    QTest::newRow("empty secret") << QUrl("http://h/p?pw=") << QString("http://h/p?pw=***");
    QTest::newRow("no query") << QUrl("http://h/p") << QString("http://h/p");
    QTest::newRow("other keys kept") << QUrl("http://h/p?password=1&xpw=2") << QString("http://h/p?password=1&xpw=2");
}

void TestEncoder::scrubUrl()
{
    QFETCH(QUrl, url);
    QFETCH(QString, expected);
    QCOMPARE(NAMWrapper::scrubbed(url), expected);
}

void TestEncoder::scrubText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("error text")
        << QString("Error transferring http://h:1/VorlanFacade/session?pw=s3cret&user=a - server replied: Forbidden")
        << QString("Error transferring http://h:1/VorlanFacade/session?pw=***&user=a - server replied: Forbidden");
    QTest::newRow("last item") << QString("GET /x?user=a&pw=s3cret") << QString("GET /x?user=a&pw=***");
    QTest::newRow("upper case key") << QString("/x?PW=s3cret#f") << QString("/x?PW=***#f");
    QTest::newRow("two secrets") << QString("?pw=1 and &pw=2") << QString("?pw=*** and &pw=***");
    QTest::newRow("longer key kept") << QString("?xpw=1&pwd=2") << QString("?xpw=1&pwd=2");
    QTest::newRow("no url") << QString("Connection refused") << QString("Connection refused");
}

void TestEncoder::scrubText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(NAMWrapper::scrubbed(text), expected);
}

// A decoded URL in an error text may hold a secret with blanks in it.
void TestEncoder::scrubErrorTextOfUrl()
{
    QUrl url("http://h:1/VorlanFacade/session");
    url.setQuery(QStringLiteral("pw=my%20secret%20words&user=a"));
    const QString text = QStringLiteral("Error transferring %1 - server replied: Forbidden").arg(url.toString());
    const QString clean = NAMWrapper::scrubbed(text, url);
    QVERIFY2(!clean.contains(QLatin1String("secret")), qPrintable(clean));
    QVERIFY2(!clean.contains(QLatin1String("words")), qPrintable(clean));
    QCOMPARE(clean, QString("Error transferring http://h:1/VorlanFacade/session?pw=***&user=a - server replied: Forbidden"));
}

QTEST_GUILESS_MAIN(TestEncoder)
#include "tst_encoder.moc"
