// Favourite device ids kept per realm.
#include "video/view/favoritesviewcontroller.h"

#include "core/common/configuration.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

class TestFavoritesView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void addsOnceAndStoresIndentedJson();
    void idsDifferingInCaseAreDistinct();
    void removingUnknownIdDoesNotWrite();
    void unreadableValueIsEmptyList_data();
    void unreadableValueIsEmptyList();
    void eachRealmKeepsItsOwnList();
    void overlongIdIsNotStored_data();
    void overlongIdIsNotStored();

private:
    static QStringList stored(const QString &realm = QString());
    static void store(const QByteArray &text);
};

void TestFavoritesView::initTestCase()
{
    Configuration::instance()->load(QStringLiteral("tst_favoritesview"));
    FavoritesViewController registration;
}

void TestFavoritesView::init()
{
    Configuration *config = Configuration::instance();
    config->setRealm(Configuration::defaultRealm());
    store(QByteArray());
}

QStringList TestFavoritesView::stored(const QString &realm)
{
    const ConfigParamPtr param =
            Configuration::instance()->getParam(QLatin1String(FavoritesViewController::favoritesKey), realm);
    return QJsonDocument::fromJson(param->valueAsVariant().toByteArray()).toVariant().toStringList();
}

void TestFavoritesView::store(const QByteArray &text)
{
    Configuration::instance()->getParam(QLatin1String(FavoritesViewController::favoritesKey))->setValueAsVariant(text);
}

void TestFavoritesView::addsOnceAndStoresIndentedJson()
{
    FavoritesViewController favorites;
    favorites.addToFavorites(QStringLiteral("cam-1"));
    favorites.addToFavorites(QStringLiteral("cam-2"));
    favorites.addToFavorites(QStringLiteral("cam-1"));
    QCOMPARE(stored(), QStringList({"cam-1", "cam-2"}));
    const QByteArray text = Configuration::instance()
                                    ->getParam(QLatin1String(FavoritesViewController::favoritesKey))
                                    ->valueAsVariant()
                                    .toByteArray();
    QCOMPARE(text, QByteArray("[\n    \"cam-1\",\n    \"cam-2\"\n]\n"));

    // A second object reads what the first stored.
    FavoritesViewController reader;
    QVERIFY(reader.isFavorite(QStringLiteral("cam-2")));
    favorites.removeFromFavorites(QStringLiteral("cam-1"));
    QCOMPARE(stored(), QStringList({"cam-2"}));
}

void TestFavoritesView::idsDifferingInCaseAreDistinct()
{
    FavoritesViewController favorites;
    favorites.addToFavorites(QStringLiteral("Cam-1"));
    QVERIFY(!favorites.isFavorite(QStringLiteral("cam-1")));
    favorites.addToFavorites(QStringLiteral("cam-1"));
    QCOMPARE(stored(), QStringList({"Cam-1", "cam-1"}));
}

void TestFavoritesView::removingUnknownIdDoesNotWrite()
{
    FavoritesViewController favorites;
    favorites.addToFavorites(QStringLiteral("cam-1"));
    const QString file = Configuration::instance()->fileName();
    QVERIFY(QFile::exists(file));
    QVERIFY(QFile::remove(file));
    favorites.removeFromFavorites(QStringLiteral("cam-9"));
    QVERIFY(!QFile::exists(file));
    favorites.removeFromFavorites(QStringLiteral("cam-1"));
    QVERIFY(QFile::exists(file));
}

void TestFavoritesView::unreadableValueIsEmptyList_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not json") << QByteArray("cam-1, cam-2");
    QTest::newRow("object") << QByteArray("{\"cam-1\": true}");
}

void TestFavoritesView::unreadableValueIsEmptyList()
{
    QFETCH(QByteArray, text);
    store(text);
    FavoritesViewController favorites;
    QVERIFY(!favorites.isFavorite(QStringLiteral("cam-1")));
    favorites.addToFavorites(QStringLiteral("cam-3"));
    QCOMPARE(stored(), QStringList({"cam-3"}));
}

void TestFavoritesView::eachRealmKeepsItsOwnList()
{
    Configuration *config = Configuration::instance();
    const QString first = Configuration::defaultRealm();
    const QString second = QStringLiteral("second");
    config->createRealm(second);

    FavoritesViewController favorites;
    favorites.addToFavorites(QStringLiteral("cam-1"));
    favorites.addToFavorites(QStringLiteral("cam-2"));

    // The object follows the realm: the other realm's list is its own.
    QVERIFY(config->setRealm(second));
    QVERIFY(!favorites.isFavorite(QStringLiteral("cam-1")));
    favorites.addToFavorites(QStringLiteral("cam-3"));
    QCOMPARE(stored(second), QStringList({"cam-3"}));
    QCOMPARE(stored(first), QStringList({"cam-1", "cam-2"}));

    // A removal in one realm touches no other realm's list.
    QVERIFY(config->setRealm(first));
    favorites.removeFromFavorites(QStringLiteral("cam-1"));
    QCOMPARE(stored(first), QStringList({"cam-2"}));
    QCOMPARE(stored(second), QStringList({"cam-3"}));
    QVERIFY(config->setRealm(second));
    QVERIFY(favorites.isFavorite(QStringLiteral("cam-3")));
    QVERIFY(!favorites.isFavorite(QStringLiteral("cam-2")));
}

void TestFavoritesView::overlongIdIsNotStored_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("refusal"); // the start of the warning; empty when kept
    QTest::newRow("at the bound") << QString(FavoritesViewController::MaxIdLength, 'x') << QString();
    QTest::newRow("one more") << QString(FavoritesViewController::MaxIdLength + 1, 'x')
                              << "^A device id of more than 1024 characters is not kept";
    QTest::newRow("megabytes") << QString(2200000, 'x') << "^A device id of more than 1024 characters is not kept";
    // Stored as UTF-8, the surrogate would come back as "?": another id.
    QTest::newRow("lone surrogate") << QString("o") + QChar(0xD800) + "lone"
                                    << "^A device id that is not valid UTF-16 is not kept";
    QTest::newRow("pair the wrong way round") << QString("o") + QChar(0xDE00) + QChar(0xD83D)
                                              << "^A device id that is not valid UTF-16 is not kept";
    QTest::newRow("pair") << QString("o") + QChar(0xD83D) + QChar(0xDE00) << QString();
}

// A server's id of any length: the settings file would grow past what is
// read, and every setting would be lost at the next start. An id that the
// file can't hold as it is would come back as another one.
void TestFavoritesView::overlongIdIsNotStored()
{
    QFETCH(QString, id);
    QFETCH(QString, refusal);
    FavoritesViewController favorites;
    QCOMPARE(favorites.property("maxIdLength").toInt(), FavoritesViewController::MaxIdLength);
    const bool kept = refusal.isEmpty();
    if (!kept)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(refusal));
    favorites.addToFavorites(id);
    QCOMPARE(favorites.isFavorite(id), kept);
    QCOMPARE(stored(), kept ? QStringList{id} : QStringList());
}

QTEST_GUILESS_MAIN(TestFavoritesView)
#include "tst_favoritesview.moc"
