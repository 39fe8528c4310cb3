#include "emulation/BinaryFile.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

TEST(BinaryFile, ReadExactReportsBytesReadAndAsked) {
    test::TempDir dir;
    std::string path = dir.Write("three", {1, 2, 3});
    TBinaryFile file;
    file.OpenRead(path);
    uint8_t buffer[7];
    try {
        file.ReadExact(buffer, 7);
        FAIL() << "short read accepted";
    } catch (const EBinaryFile& error) {
        EXPECT_STREQ(error.what(), "Can Read Only 3 Out Of 7 Bytes");
    }
}

} // namespace
} // namespace tessel
