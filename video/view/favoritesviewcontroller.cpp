#include "favoritesviewcontroller.h"

#include "core/common/configuration.h"
#include "core/common/logtext.h"
#include "video/core/videoapplication.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

const char *const FavoritesViewController::favoritesKey = "Video.Core.DeviceController.Favorits";

FavoritesViewController::FavoritesViewController()
{
    Configuration::instance()->createParam(ConfigParam::ByteArray, QLatin1String(favoritesKey), QByteArray(),
                                           tr("List of favorits"), tr("JSON list"), false);
    readList();
}

void FavoritesViewController::addToFavorites(QString id)
{
    followRealm();
    if (!storable(id) || m_favoritesList.contains(id))
        return;
    m_favoritesList.append(id);
    writeList();
}

void FavoritesViewController::removeFromFavorites(QString id)
{
    followRealm();
    if (m_favoritesList.removeAll(id) == 0)
        return;
    writeList();
}

bool FavoritesViewController::isFavorite(QString id)
{
    followRealm();
    return m_favoritesList.contains(id);
}

namespace {

QString serverUuid(int serverId)
{
    const MediaServerPtr server = VideoApplication::instance()->server(serverId);
    return server ? server->uuid() : QString();
}

} // namespace

QString FavoritesViewController::serverKey(const QString &serverUuid, const QString &id)
{
    return serverUuid + QLatin1Char('/') + id;
}

void FavoritesViewController::addToFavorites(QString id, int serverId)
{
    const QString uuid = serverUuid(serverId);
    if (uuid.isEmpty() || !storable(id) || isFavorite(id, serverId))
        return;
    m_favoritesList.append(serverKey(uuid, id));
    writeList();
}

void FavoritesViewController::removeFromFavorites(QString id, int serverId)
{
    followRealm();
    const QString uuid = serverUuid(serverId);
    if (uuid.isEmpty())
        return;
    int removed = m_favoritesList.removeAll(serverKey(uuid, id));
    if (m_favoritesList.removeAll(id) > 0) {
        ++removed;
        // A bare id of an older file stands for every server: the others
        // keep the favourite under their own key.
        const MediaServerList servers = VideoApplication::instance()->servers();
        for (const MediaServerPtr &server : servers) {
            const QString other = serverKey(server->uuid(), id);
            if (server->uuid() != uuid && !m_favoritesList.contains(other))
                m_favoritesList.append(other);
        }
    }
    if (removed > 0)
        writeList();
}

bool FavoritesViewController::isFavorite(QString id, int serverId)
{
    followRealm();
    if (m_favoritesList.contains(id))
        return true;
    const QString uuid = serverUuid(serverId);
    return !uuid.isEmpty() && m_favoritesList.contains(serverKey(uuid, id));
}

bool FavoritesViewController::storable(const QString &id)
{
    if (id.size() > MaxIdLength) {
        qWarning("A device id of more than %d characters is not kept as a favourite: %s", MaxIdLength,
                 qPrintable(LogText::preview(id)));
        return false;
    }
    // The window's other settings would hold "?" for a surrogate without
    // its pair, so the documents refuse such an id wherever they store one;
    // the favourites take the same rule, whoever adds them.
    if (!id.isValidUtf16()) {
        qWarning("A device id that is not valid UTF-16 is not kept as a favourite: %s",
                 qPrintable(LogText::preview(id)));
        return false;
    }
    return true;
}

void FavoritesViewController::followRealm()
{
    if (Configuration::instance()->currentRealm() != m_realm)
        readList();
}

void FavoritesViewController::readList()
{
    Configuration *config = Configuration::instance();
    m_realm = config->currentRealm();
    m_favoritesList.clear();
    const QVariant value = config->getParam(QLatin1String(favoritesKey))->valueAsVariant();
    const QJsonArray ids = QJsonDocument::fromJson(value.toByteArray()).array();
    for (const QJsonValue &id : ids)
        m_favoritesList.append(id.toVariant().toString());
}

void FavoritesViewController::writeList()
{
    const QByteArray text = QJsonDocument(QJsonArray::fromStringList(m_favoritesList)).toJson(QJsonDocument::Indented);
    Configuration::instance()->getParam(QLatin1String(favoritesKey))->setValueAsVariant(text);
}
