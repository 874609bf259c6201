#ifndef FAVORITESVIEWCONTROLLER_H
#define FAVORITESVIEWCONTROLLER_H

#include "video/core/video_global.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The user's favourite device ids for QML ("ViewControllerFavorites"), kept
// as a JSON list of strings in a setting of the current realm. Two servers
// may report the same device id, so a favourite of one server is stored as
// the server's uuid followed by "/" and the device id; a bare id, as older
// files hold, stays a favourite on every server.
class ZYNVIDEO_EXPORT FavoritesViewController : public QObject
{
    Q_OBJECT
    // The longest device id that the window keeps in the settings, as a
    // favourite or on a live tile.
    Q_PROPERTY(int maxIdLength READ maxIdLength CONSTANT)
public:
    FavoritesViewController();

    static const char *const favoritesKey;
    // A server's ids are data of any length, and the settings file has a
    // size beyond which it is not written: a longer id is not stored. The
    // documents hold every id they store from a server to this bound.
    static constexpr int MaxIdLength = 1024;
    int maxIdLength() const { return MaxIdLength; }
    // The stored form of a favourite of one server.
    static QString serverKey(const QString &serverUuid, const QString &id);

public slots:
    void addToFavorites(QString id);
    void removeFromFavorites(QString id);
    bool isFavorite(QString id);
    // The device `id` of server `serverId`; a server that the registry does
    // not know has no favourites of its own.
    void addToFavorites(QString id, int serverId);
    void removeFromFavorites(QString id, int serverId);
    bool isFavorite(QString id, int serverId);

private:
    // Reads the list anew when the current realm is not the one it was read
    // from, so that one realm's favourites never land in another.
    void followRealm();
    // False, logged, for an id too long to be stored or not valid UTF-16.
    static bool storable(const QString &id);
    void readList();
    void writeList();

    QStringList m_favoritesList;
    QString m_realm;
};

#endif // FAVORITESVIEWCONTROLLER_H
