// Each library's header and the library itself give the version they were
// built as, and both are the project's version: as a string, as numbers,
// and as one number that orders releases.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "int_queue/int_queue.h"
#include "queue/ordered_queue.h"

// The numbers are preprocessor constants, so that a caller can test them
// with #if.
#if ORDERED_QUEUE_VERSION_NUMBER != ORDERED_QUEUE_VERSION_MAJOR * 10000 +   \
                                        ORDERED_QUEUE_VERSION_MINOR * 100 + \
                                        ORDERED_QUEUE_VERSION_PATCH
#error "ORDERED_QUEUE_VERSION_NUMBER is not major * 10000 + minor * 100 + patch"
#endif
#if INT_QUEUE_VERSION_NUMBER != \
    INT_QUEUE_VERSION_MAJOR * 10000 + INT_QUEUE_VERSION_MINOR * 100 + INT_QUEUE_VERSION_PATCH
#error "INT_QUEUE_VERSION_NUMBER is not major * 10000 + minor * 100 + patch"
#endif

namespace {

struct LibraryVersion {
    const char* library;
    const char* header_string;
    int major;
    int minor;
    int patch;
    std::int32_t header_number;
    const char* (*built_as)();
    std::int32_t (*built_as_number)();
};

const LibraryVersion library_versions[] = {
    {"ordered_queue", ORDERED_QUEUE_VERSION_STRING, ORDERED_QUEUE_VERSION_MAJOR,
     ORDERED_QUEUE_VERSION_MINOR, ORDERED_QUEUE_VERSION_PATCH, ORDERED_QUEUE_VERSION_NUMBER,
     queue_version, queue_version_number},
    {"int_queue", INT_QUEUE_VERSION_STRING, INT_QUEUE_VERSION_MAJOR, INT_QUEUE_VERSION_MINOR,
     INT_QUEUE_VERSION_PATCH, INT_QUEUE_VERSION_NUMBER, int_queue_version,
     int_queue_version_number},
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
        EXPECT_EQ(version.built_as_number(), version.header_number);
        // Two decimal digits each, so that the number orders releases as
        // (major, minor, patch) do.
        EXPECT_LT(version.minor, 100);
        EXPECT_LT(version.patch, 100);
    }
}

// A program built against any 3.x header reads and embeds the record by
// these offsets, so every release of major version 3 keeps them: a field
// added later takes padding or goes at the end, never moves another (LP64,
// where the offsets were first laid down).
TEST(LibraryVersion, QueueRecordKeepsTheLayoutOfItsMajorVersion) {
    if (sizeof(void*) != 8 || alignof(std::uint64_t) != 8) {
        GTEST_SKIP() << "the offsets below are LP64's";
    }
    struct Field {
        const char* name;
        std::size_t offset;
        std::size_t expected;
    };
    const Field fields[] = {
        {"head", offsetof(Queue, head), 0},
        {"tail", offsetof(Queue, tail), 8},
        {"release", offsetof(Queue, release), 16},
        {"compare", offsetof(Queue, compare), 24},
        {"count", offsetof(Queue, count), 32},
        {"compare_data", offsetof(Queue, compare_data), 40},
        {"data", offsetof(Queue, data), 48},
        {"tail_inserted", offsetof(Queue, tail_inserted), 56},
        {"holds_pushed", offsetof(Queue, holds_pushed), 57},
        {"levels", offsetof(Queue, levels), 60},
        {"level_state", offsetof(Queue, level_state), 64},
        {"level_heads", offsetof(Queue, level_heads), 72},
        {"level_tails", offsetof(Queue, level_tails), 192},
        {"the record's size", sizeof(Queue), 312},
        {"QueueNode::item", offsetof(QueueNode, item), 0},
        {"QueueNode::next", offsetof(QueueNode, next), 8},
        {"the node's size", sizeof(QueueNode), 16},
    };
    for (const Field& field : fields) {
        EXPECT_EQ(field.offset, field.expected) << field.name;
    }
}

}  // namespace
