// Builds a variant tree from the input, encodes it as a form body and checks
// that the body holds no raw reserved byte and decodes back to exactly the
// fields of the tree, in order, so no value can add or swallow a field.
#include "core/common/encoder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <cstdio>
#include <cstdlib>

namespace {

typedef QList<QPair<QString, QString>> Fields;

const int MaxDepth = 4;
const int MaxChildren = 6;

QString text(FuzzedDataProvider &input)
{
    const std::string bytes = input.ConsumeRandomLengthString(24);
    return QString::fromUtf8(bytes.data(), int(bytes.size()));
}

QVariant tree(FuzzedDataProvider &input, int depth);

QVariantMap map(FuzzedDataProvider &input, int depth)
{
    QVariantMap result;
    const int count = input.ConsumeIntegralInRange(0, MaxChildren);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i)
        result.insert(text(input), tree(input, depth + 1));
    return result;
}

QVariant tree(FuzzedDataProvider &input, int depth)
{
    const int kind = input.ConsumeIntegralInRange(0, depth < MaxDepth ? 6 : 4);
    switch (kind) {
    case 0:
        return QVariant();
    case 1:
        return input.ConsumeIntegral<int>();
    case 2:
        return input.ConsumeBool();
    case 3:
    case 4:
        return text(input);
    case 5:
        return map(input, depth);
    default: {
        QVariantList list;
        const int count = input.ConsumeIntegralInRange(0, MaxChildren);
        for (int i = 0; i < count && input.remaining_bytes() > 0; ++i)
            list << tree(input, depth + 1);
        return list;
    }
    }
}

// The fields the encoder must write, with their key paths and values as
// plain text.
void flatten(Fields &fields, const QString &key, const QVariant &value)
{
    if (value.type() == QVariant::Map) {
        const QVariantMap children = value.toMap();
        for (auto it = children.cbegin(); it != children.cend(); ++it)
            flatten(fields, key + QLatin1Char('[') + it.key() + QLatin1Char(']'), it.value());
    } else if (value.type() == QVariant::List) {
        for (const QVariant &element : value.toList())
            flatten(fields, key + QLatin1String("[]"), element);
    } else {
        fields.append(qMakePair(key, value.toString()));
    }
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool allowed(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || QByteArray("-._~%=&[]").contains(c);
}

[[noreturn]] void fail(const char *what, const QByteArray &body)
{
    std::fprintf(stderr, "form encoder: %s\nbody: %s\n", what, body.toPercentEncoding().constData());
    std::abort();
}

void checkBody(const QByteArray &body, const Fields &expected)
{
    for (int i = 0; i < body.size(); ++i) {
        if (!allowed(body.at(i)))
            fail("raw reserved byte", body);
        if (body.at(i) == '%' && (i + 2 >= body.size() || !isHex(body.at(i + 1)) || !isHex(body.at(i + 2))))
            fail("bad percent escape", body);
    }
    Fields decoded;
    if (!body.isEmpty()) {
        for (const QByteArray &field : body.split('&')) {
            const QList<QByteArray> parts = field.split('=');
            if (parts.size() != 2)
                fail("field without exactly one '='", body);
            decoded.append(qMakePair(QUrl::fromPercentEncoding(parts.at(0)), QUrl::fromPercentEncoding(parts.at(1))));
        }
    }
    if (decoded != expected)
        fail("fields do not decode back", body);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        // Anything but a map passes through as its bytes.
        const std::string bytes = input.ConsumeRemainingBytesAsString();
        const QByteArray raw(bytes.data(), int(bytes.size()));
        if (Encoder::encode(QVariant(raw)) != raw)
            fail("bytes did not pass through", raw);
        return 0;
    }
    const QVariantMap root = map(input, 0);
    Fields expected;
    for (auto it = root.cbegin(); it != root.cend(); ++it)
        flatten(expected, it.key(), it.value());
    checkBody(Encoder::encode(root), expected);
    return 0;
}
