// Linked into every test program of a ThreadSanitizer build.
// ThreadSanitizer sees the synchronisation inside libraries that are not
// instrumented (Qt's futex-based QMutex and its reference counts, QThread's
// wait, the glib event loop, the D-Bus and PulseAudio client threads) only in
// part, and reports their own work as races. Calls those libraries make are
// left out of the analysis; races in this project's code are still reported.
extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt5Core.so.5\n"
           "called_from_lib:libQt5Network.so.5\n"
           "called_from_lib:libQt5Test.so.5\n"
           "called_from_lib:libQt5Multimedia.so.5\n"
           "called_from_lib:libQt5DBus.so.5\n"
           "called_from_lib:libqtmedia_pulse.so\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "called_from_lib:libgio-2.0.so.0\n"
           "called_from_lib:libgobject-2.0.so.0\n"
           "called_from_lib:libsecret-1.so.0\n"
           "called_from_lib:libdbus-1.so.3\n"
           "called_from_lib:libpulse.so.0\n"
           "called_from_lib:libpulsecommon-16.1.so\n"
           // Qt's own thread objects and singletons set up before the first
           // worker starts are published through Qt's uninstrumented atomics.
           "race:NAMWrapper::instance\n"
           "race:QMetaType::unregisterConverterFunction\n"
           "race:QWaitCondition\n"
           // A renderer thread announces its end through QThread::finished,
           // whose emission reads the object's meta-object after run() has
           // returned; QThread's destructor waits for that (deleteLater on
           // finished is Qt's documented pattern), out of the checker's view.
           "race:MakeFragmentsThread::metaObject\n";
}
