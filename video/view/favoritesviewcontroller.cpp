#include "favoritesviewcontroller.h"

#include "core/common/configuration.h"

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
    if (m_favoritesList.contains(id))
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
