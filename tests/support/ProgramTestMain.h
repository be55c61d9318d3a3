#pragma once

// A test program that runs on the program's own application, so that an error a slot, a queued call
// or a timer lets go meets the boundary the program has, as QTEST_MAIN's plain application would not.

#include "common/EventBoundary.h"

#include <QtTest>

#define ROLVEK_PROGRAM_TEST_MAIN(TestObject)                                                                           \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        rolvek::Application app(argc, argv);                                                                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
