#ifndef MESSAGEOUTPUT_H
#define MESSAGEOUTPUT_H

#include <QtGlobal>

class QString;

// Appends every message, of any level, to "debug.txt" in the working
// directory: a line break, then the text, nothing else.
void myMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg);

#endif // MESSAGEOUTPUT_H
