#include "supervision/PreflightTarget.h"

#include <gtest/gtest.h>

namespace lumvik::test {
namespace {

using namespace Qt::StringLiterals;

TEST(PreflightTarget, PortDefaultsToThatOfTheProtocol) {
    EXPECT_EQ(preflightTarget(u"rtsp://camera.example/front"_s),
              (PreflightTarget{u"camera.example"_s, 554}));
    EXPECT_EQ(preflightTarget(u"rtsp://camera.example:8554/front"_s),
              (PreflightTarget{u"camera.example"_s, 8554}));
    EXPECT_EQ(preflightTarget(u"rtsp://camera.example:65535/"_s),
              (PreflightTarget{u"camera.example"_s, 65535}));
    EXPECT_EQ(preflightTarget(u"rtsp://camera.example:1/"_s),
              (PreflightTarget{u"camera.example"_s, 1}));
}

TEST(PreflightTarget, CredentialsAreNotPartOfTheHost) {
    EXPECT_EQ(preflightTarget(u"rtsp://viewer:s3cret%40word@192.168.1.20:8554/front?x=1#y"_s),
              (PreflightTarget{u"192.168.1.20"_s, 8554}));
}

TEST(PreflightTarget, IPv6HostLosesItsBrackets) {
    EXPECT_EQ(preflightTarget(u"rtsp://[::1]:8554/front"_s), (PreflightTarget{u"::1"_s, 8554}));
    EXPECT_EQ(preflightTarget(u"rtsp://[fe80::1%25eth0]/front"_s),
              (PreflightTarget{u"fe80::1%eth0"_s, 554}));
}

TEST(PreflightTarget, AddressWithoutAValidHostOrPortHasNoTarget) {
    for (const QString &address :
         {u""_s, u"rtsp://"_s, u"rtsp:///front"_s, u"front"_s, u"rtsp://camera.example:65536/"_s,
          u"rtsp://camera.example:0/"_s, u"rtsp://camera.example:-1/"_s,
          u"rtsp://camera.example:abc/"_s, u"rtsp://[::1/front"_s})
        EXPECT_EQ(preflightTarget(address), std::nullopt) << address.toStdString();
}

} // namespace
} // namespace lumvik::test
