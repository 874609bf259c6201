#ifndef BIDITEXT_H
#define BIDITEXT_H

#include "core_global.h"

#include <QChar>
#include <QString>

// The characters that steer the bidirectional order of a line rather than
// show anything (Unicode's Bidi_Control property): the Arabic letter mark,
// the left-to-right and right-to-left marks, the embeddings and overrides
// with their pop, and the isolates. A server's name that holds one can
// reorder the text around it: a file name after it, the rest of a message,
// the rest of a log line.
class ZYNCORE_EXPORT BidiText
{
public:
    static bool isControl(QChar c);
    // `text` without any of them, for a text shown to the operator.
    static QString withoutControls(const QString &text);
};

#endif // BIDITEXT_H
