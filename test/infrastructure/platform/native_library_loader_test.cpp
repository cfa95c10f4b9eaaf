#include "infrastructure/platform/native_library_loader.h"
#include "support/test_images.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavren;

TEST(NativeLibraryLoader, LoadsTheFirstCandidateThatExistsAndLoads)
{
    QTemporaryDir dir;
    const QString notALibrary = test::writeFile(dir.path(), "libfake.so", "not a shared object");
    const QString runtime = QDir(QCoreApplication::applicationDirPath() + "/../lib").filePath("libonnxruntime.so.1");
    ASSERT_TRUE(QFileInfo(runtime).isFile());

    EXPECT_EQ(NativeLibraryLoader::preloadFirst({dir.filePath("absent.so"), notALibrary, runtime, notALibrary}),
              runtime);
    EXPECT_EQ(NativeLibraryLoader::preloadFirst({dir.filePath("absent.so"), notALibrary}), std::nullopt);
    EXPECT_EQ(NativeLibraryLoader::preloadFirst({}), std::nullopt);
}

TEST(NativeLibraryLoader, OnLinuxTheRuntimeIsFoundThroughTheRpath)
{
    EXPECT_TRUE(NativeLibraryLoader::onnxRuntimeCandidates().isEmpty());
}
