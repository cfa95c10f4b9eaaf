#include "core/utils/app_paths.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    // Never touch the real data folder: every test process gets its own.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kavren::AppPaths::applyApplicationIdentity();
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
