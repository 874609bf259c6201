/*
 * Reads one category from the server's reply; a missing key leaves its field empty.
 */
#include "journaleventcategory.h"

namespace Journal {

EventCategory EventCategory::FromVariantMap(const QVariantMap &catMap)
{
    EventCategory category;
    category.id = catMap.value(QStringLiteral("ID")).toString();
    category.name = catMap.value(QStringLiteral("Name")).toString();
    return category;
}

} // namespace Journal
