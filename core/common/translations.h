#ifndef TRANSLATIONS_H
#define TRANSLATIONS_H

#include "core_global.h"

#include <QString>

// The translations of each layer: a resource named by a prefix, the system
// locale's name and ".qm". A layer whose file does not load for this locale
// stays untranslated.
class ZYNCORE_EXPORT Translations
{
public:
    // Installs prefix + locale name + ".qm" into the application when it
    // loads; false (and a debug line) when it does not.
    static bool install(const QString &prefix);
};

#endif // TRANSLATIONS_H
