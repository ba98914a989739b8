#include "engine/EngineAddress.h"

#include <gtest/gtest.h>

namespace lumvik {
namespace {

using namespace Qt::StringLiterals;

TEST(EngineAddress, ConvertsOnlyTheSchemeToLowerCase) {
    EXPECT_EQ(engineAddress(u"RTSP://User:PASS@Host/Path"_s), u"rtsp://User:PASS@Host/Path"_s);
    EXPECT_EQ(engineAddress(u"Rtsp://h/?U=RTSP://x"_s), u"rtsp://h/?U=RTSP://x"_s);
    EXPECT_EQ(engineAddress(u"rtsp://h/A"_s), u"rtsp://h/A"_s);
}

TEST(EngineAddress, LeavesAddressesWithoutASchemeUnchanged) {
    EXPECT_EQ(engineAddress(u"HOST/Path"_s), u"HOST/Path"_s);
    EXPECT_EQ(engineAddress(QString()), QString());
}

} // namespace
} // namespace lumvik
