// ThreadSanitizer sees Qt's own synchronisation (futex-based QMutex, the
// reference counts of implicitly shared data inside the library, QThread's
// wait) only partly, since the distribution's Qt is not instrumented. Calls
// that Qt makes are therefore left out of the analysis; races in this
// project's code are still reported.
extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt5Core.so.5\n"
           "called_from_lib:libQt5Network.so.5\n"
           "called_from_lib:libQt5Test.so.5\n";
}
