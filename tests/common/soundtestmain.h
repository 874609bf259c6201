#ifndef SOUNDTESTMAIN_H
#define SOUNDTESTMAIN_H

#include "core/common/processend.h"

#include <QApplication>
#include <QtTest>

// The main function of a test that plays sound: QTEST_MAIN's run, then the
// program's own way out, which spares the process PulseAudio's occasional
// abort in the libraries' exit handlers. The test object (and what it
// started) is gone before the process ends.
#define ZYN_SOUND_TEST_MAIN(TestObject)                                                                    \
    int main(int argc, char *argv[])                                                                       \
    {                                                                                                      \
        int status = 0;                                                                                    \
        {                                                                                                  \
            QApplication app(argc, argv);                                                                  \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                                       \
            TestObject test;                                                                               \
            QTEST_SET_MAIN_SOURCE_PATH                                                                     \
            status = QTest::qExec(&test, argc, argv);                                                      \
        }                                                                                                  \
        ProcessEnd::exit(status);                                                                          \
    }

#endif // SOUNDTESTMAIN_H
