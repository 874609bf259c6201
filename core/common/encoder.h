#ifndef ENCODER_H
#define ENCODER_H

#include "core_global.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// Writes a variant tree as an "application/x-www-form-urlencoded" body.
// Nested maps and lists use bracket notation: {a: 1, b: {c: x}, d: [1, 2]}
// gives a=1&b[c]=x&d[]=1&d[]=2. Key and value texts are percent-encoded, so
// a value can never smuggle another field into the body; only the brackets
// and the separators are written as they are.
class ZYNCORE_EXPORT Encoder
{
public:
    Encoder() {}

    // Anything but a QVariantMap is returned as its toByteArray(), so a body
    // that is already finished (multipart) passes through untouched.
    static QByteArray encode(const QVariant &data);
    static void parseChild(QString &result, const QString &foreignKey, const QVariant &child);
};

#endif // ENCODER_H
