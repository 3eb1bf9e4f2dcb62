// Each library's header and the library itself give the version they were
// built as, and both are the project's version.
#include <gtest/gtest.h>

#include <string>

#include "int_queue/int_queue.h"
#include "queue/ordered_queue.h"

namespace {

struct LibraryVersion {
    const char* library;
    const char* header_string;
    int major;
    int minor;
    int patch;
    const char* (*built_as)();
};

const LibraryVersion library_versions[] = {
    {"ordered_queue", ORDERED_QUEUE_VERSION_STRING, ORDERED_QUEUE_VERSION_MAJOR,
     ORDERED_QUEUE_VERSION_MINOR, ORDERED_QUEUE_VERSION_PATCH, queue_version},
    {"int_queue", INT_QUEUE_VERSION_STRING, INT_QUEUE_VERSION_MAJOR, INT_QUEUE_VERSION_MINOR,
     INT_QUEUE_VERSION_PATCH, int_queue_version},
};

TEST(LibraryVersion, HeaderLibraryAndProjectAgree) {
    for (const LibraryVersion& version : library_versions) {
        SCOPED_TRACE(version.library);
        EXPECT_STREQ(version.header_string, QUEUE_PROJECT_VERSION);
        EXPECT_STREQ(version.built_as(), version.header_string);
        EXPECT_EQ(std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                      std::to_string(version.patch),
                  version.header_string)
            << "the numbers spell the string";
    }
}

}  // namespace
