#include "platform/LumvikLog.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace lumvik {
namespace {

/// Collects the log records. Its own implementation keeps this test independent of the shared
/// fakes.
class RecordingSink final : public LogSink {
  public:
    explicit RecordingSink(std::vector<LogRecord> &records) : m_records(records) {}
    void write(const LogRecord &record) override { m_records.push_back(record); }

  private:
    std::vector<LogRecord> &m_records;
};

class LumvikLogTest : public testing::Test {
  protected:
    LumvikLogTest() { LumvikLog::setSink(std::make_unique<RecordingSink>(records)); }
    ~LumvikLogTest() override { LumvikLog::setSink(nullptr); }

    std::vector<LogRecord> records;
};

TEST_F(LumvikLogTest, EachChannelHasItsCategory) {
    LumvikLog::lifecycle().log(QStringLiteral("a"));
    LumvikLog::configuration().log(QStringLiteral("a"));
    LumvikLog::network().log(QStringLiteral("a"));
    LumvikLog::playback().log(QStringLiteral("a"));
    LumvikLog::updates().log(QStringLiteral("a"));
    ASSERT_EQ(records.size(), 5U);
    EXPECT_STREQ(records[0].category, "lifecycle");
    EXPECT_STREQ(records[1].category, "configuration");
    EXPECT_STREQ(records[2].category, "network");
    EXPECT_STREQ(records[3].category, "playback");
    EXPECT_STREQ(records[4].category, "updates");
}

TEST_F(LumvikLogTest, EachFunctionHasItsLevel) {
    LumvikLog::playback().debug(QStringLiteral("a"));
    LumvikLog::playback().info(QStringLiteral("a"));
    LumvikLog::playback().log(QStringLiteral("a"));
    LumvikLog::playback().error(QStringLiteral("a"));
    ASSERT_EQ(records.size(), 4U);
    EXPECT_EQ(records[0].level, LogLevel::debug);
    EXPECT_EQ(records[1].level, LogLevel::info);
    EXPECT_EQ(records[2].level, LogLevel::standard);
    EXPECT_EQ(records[3].level, LogLevel::error);
}

TEST_F(LumvikLogTest, NoAddressReachesASink) {
    LumvikLog::protectAddresses({QStringLiteral("rtsp://me:tr0ub4dor@cam/")});
    LumvikLog::playback().error(QStringLiteral("rtsp://me:tr0ub4dor@cam/ and tr0ub4dor again"));
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].text, QStringLiteral("rtsp://[address withheld] and [withheld] again"));
}

TEST_F(LumvikLogTest, QtMessagesAreLoggedAndRedacted) {
    LumvikLog::installQtMessageHandler();
    qWarning("could not open %s", "rtsp://u:verysecret@h/");
    qInstallMessageHandler(nullptr);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_STREQ(records[0].category, "lifecycle");
    EXPECT_EQ(records[0].text, QStringLiteral("could not open rtsp://[address withheld]"));
}

TEST_F(LumvikLogTest, NoLineOfAnyThreadIsLost) {
    std::vector<std::thread> threads;
    for (int n = 0; n < 8; ++n) {
        threads.emplace_back([] {
            for (int line = 0; line < 100; ++line)
                LumvikLog::network().debug(QStringLiteral("line"));
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(records.size(), 800U);
}

TEST_F(LumvikLogTest, LastLinesAreKeptWithoutAddresses) {
    for (int line = 0; line < LumvikLog::keptLines + 50; ++line)
        LumvikLog::network().info(QStringLiteral("line %1").arg(line));
    LumvikLog::network().info(QStringLiteral("hidden-place-7"));
    QStringList lines = LumvikLog::recentLines();
    ASSERT_EQ(lines.size(), LumvikLog::keptLines);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("info network: line 51")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("hidden-place-7")));
    LumvikLog::protectAddresses({QStringLiteral("rtsp://anna:hidden-place-7@camera.example/live")});
    lines = LumvikLog::recentLines();
    EXPECT_FALSE(lines.last().contains(QStringLiteral("hidden-place-7")))
        << "the address was added later";
}

} // namespace
} // namespace lumvik
