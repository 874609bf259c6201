#ifndef FAVORITESVIEWCONTROLLER_H
#define FAVORITESVIEWCONTROLLER_H

#include "video/core/video_global.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The user's favourite device ids for QML ("ViewControllerFavorites"), kept
// as a JSON list in a setting of the current realm.
class ZYNVIDEO_EXPORT FavoritesViewController : public QObject
{
    Q_OBJECT
public:
    FavoritesViewController();

    static const char *const favoritesKey;

public slots:
    void addToFavorites(QString id);
    void removeFromFavorites(QString id);
    bool isFavorite(QString id);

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
