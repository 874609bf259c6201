#ifndef LOGTEXT_H
#define LOGTEXT_H

#include "core_global.h"

#include <QByteArray>
#include <QString>

// Text that came from a server, made fit for one log line: a reply of
// megabytes must not become one line of megabytes, and its control
// characters must not forge further lines.
class ZYNCORE_EXPORT LogText
{
public:
    // How many characters of the text a preview shows at most.
    static const int previewLength = 200;

    // The size of the text, then at most its first previewLength characters
    // in quotes, control characters written as escapes.
    static QString preview(const QByteArray &text);
    static QString preview(const QString &text);

    // `text` with every control character written as an escape (\n, \r, \t,
    // or \u followed by four hex digits); so is every bidirectional control
    // (BidiText), which would reorder the rest of the line when it is read.
    static QString escaped(const QString &text);
};

#endif // LOGTEXT_H
