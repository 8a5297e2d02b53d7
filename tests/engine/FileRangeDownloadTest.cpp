// The response length of a resumable file download, as every file download reads it.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/web/FileRangeDownload.h"

TEST(FileRangeDownload, ContentLengthComesFromTheHeaderElseFromTheTransfer) {
    struct Case {
        const char* header;
        uint64_t given;
        int64_t length;
        bool logged;
    };
    // An empty header falls back silently. One that is not entirely a non-negative number within
    // int64 falls back and logs: "12abc" yields the transfer's 5, not 12. "0" is a valid length,
    // so it wins over 5, and 9000000000 needs more than 32 bits.
    for (const Case& c : {Case{"", 77, 77, false}, Case{"1000", 5, 1000, false}, Case{"0", 5, 0, false},
                          Case{"9000000000", 0, 9000000000LL, false}, Case{"12abc", 5, 5, true},
                          Case{"-3", 5, 5, true}, Case{"99999999999999999999", 5, 5, true}, Case{"abc", 0, 0, true}}) {
        SCOPED_TRACE(c.header);
        Engine::LogCapture log;
        EXPECT_EQ(Engine::ContentLengthOf(c.header, c.given), c.length);
        EXPECT_EQ(log.Contains(std::string("获取文件长度失败,contentLengthStr:") + c.header + ","), c.logged);
    }
}
