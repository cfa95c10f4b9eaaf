#include "infrastructure/scanner/directory_scanner.h"

#include <gtest/gtest.h>

using namespace kavren;

TEST(DirectoryScanner, SupportedExtensionIgnoresCaseAndNeedsADotInTheLastComponent)
{
    const std::pair<QString, bool> cases[] = {
        {"/a/IMG.JPG", true},   {"/a/b.TiFf", true},   {"/a/c.webp", true},  {"x.bmp", true},
        {"/a/d.jpeg", true},    {"/a/e.png", true},    {"/a/f.tif", true},   {"/a/notes.txt", false},
        {"/a/noext", false},    {"/a.jpg/noext", false}, {"/a/archive.jpg.zip", false}, {"", false},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(DirectoryScanner::isSupportedExtension(path), expected) << path.toStdString();
    EXPECT_EQ(DirectoryScanner::extensionOf("/a/IMG.JPG"), ".jpg");
}
