#ifndef MESSAGEOUTPUT_H
#define MESSAGEOUTPUT_H

#include <QtGlobal>

class QString;

// Appends every message, of any level, to "debug.txt" in the working
// directory: a line break, then the text, nothing else. A new file is made
// readable by the user alone (0600).
void myMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg);

#endif // MESSAGEOUTPUT_H
