#include "domain/entities/file_watch_event.h"

#include <gtest/gtest.h>

using namespace kavren;

TEST(FileWatchEvent, TextFormsNameTheTypeAndWriteAMissingDestinationAsNull)
{
    EXPECT_EQ(toString(FileWatchEventType::modified), "FileWatchEventType.modified");
    EXPECT_EQ((FileWatchEvent{FileWatchEventType::moved, "/r/a.jpg", "/r/b.jpg", 3}).toString(),
              "FileWatchEvent(FileWatchEventType.moved, path: /r/a.jpg, dest: /r/b.jpg, rootId: 3)");
    EXPECT_EQ((FileWatchEvent{FileWatchEventType::deleted, "/r/100%2.jpg", std::nullopt, 12}).toString(),
              "FileWatchEvent(FileWatchEventType.deleted, path: /r/100%2.jpg, dest: null, rootId: 12)");
}
