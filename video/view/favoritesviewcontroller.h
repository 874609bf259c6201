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
public:
    FavoritesViewController();

    static const char *const favoritesKey;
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
    void readList();
    void writeList();

    QStringList m_favoritesList;
    QString m_realm;
};

#endif // FAVORITESVIEWCONTROLLER_H
