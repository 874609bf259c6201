#ifndef PROCESSEND_H
#define PROCESSEND_H

#include "core_global.h"

// The end of a process that has played sound. Qt 5.15's PulseAudio backend
// tears its server connection down from the libraries' exit handlers without
// taking its event loop's lock, and now and then (about one run in three
// hundred here) PulseAudio aborts the process on the way out. A process that
// has saved what it keeps and destroyed its application object ends here
// instead, without running those handlers.
class ZYNCORE_EXPORT ProcessEnd
{
public:
    // Flushes the standard streams and ends the process with the given
    // status; never returns.
    [[noreturn]] static void exit(int status);
};

#endif // PROCESSEND_H
