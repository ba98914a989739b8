#include "configuration/CameraAddress.h"

#include <gtest/gtest.h>

namespace lumvik {
namespace {

using namespace Qt::StringLiterals;

struct AddressCase {
    QString address;
    bool isAccepted;
};

void PrintTo(const AddressCase &row, std::ostream *out) {
    *out << row.address.toStdString();
}

class CameraAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(CameraAddress, IsAcceptedIfAndOnlyIfItCanBePlayed) {
    EXPECT_EQ(isCameraAddress(GetParam().address), GetParam().isAccepted);
}

INSTANTIATE_TEST_SUITE_P(
    Plain, CameraAddress,
    testing::Values(AddressCase{u"rtsp://camera.example/stream"_s, true},
                    AddressCase{u"RTSP://camera.example/stream"_s, true},
                    AddressCase{u"rtsp://camera"_s, true},
                    AddressCase{u"rtsp://192.168.1.20:8554/live?channel=1&subtype=0"_s, true},
                    AddressCase{u"rtsp://[fe80::1]:554/x"_s, true},
                    AddressCase{u"rtsp://[2001:db8::7]/x"_s, true},
                    AddressCase{u"rtsp://tür.example/hof"_s, true},
                    AddressCase{u"rtsp://كاميرا.example/1"_s, true},
                    AddressCase{u"rtsp://front_door/x"_s, true},
                    AddressCase{u"rtsp://camera.example./x"_s, true},
                    AddressCase{u"http://camera.example/"_s, false},
                    AddressCase{u"rtsps://camera.example/"_s, false},
                    AddressCase{u"camera.example"_s, false},
                    AddressCase{u"//camera.example/"_s, false}, AddressCase{u"rtsp:"_s, false},
                    AddressCase{u"rtsp://"_s, false}, AddressCase{u"rtsp:///path"_s, false},
                    AddressCase{u"rtsp://user:pass@/path"_s, false}, AddressCase{u""_s, false}));

INSTANTIATE_TEST_SUITE_P(
    WithPasswords, CameraAddress,
    testing::Values(AddressCase{u"rtsp://user:p%40ss@camera.example/"_s, true},
                    AddressCase{u"rtsp://user:a%3Ab%2Fc%23d%25@camera.example/"_s, true},
                    // Passwords that are not fully percent-encoded are accepted.
                    AddressCase{u"rtsp://user:p:ss@camera.example/"_s, true},
                    AddressCase{u"rtsp://user:100%@camera.example/"_s, true},
                    // An unencoded "@", "/" or "#" in the password makes an address invalid.
                    AddressCase{u"rtsp://user:p@ss@camera.example/"_s, true},
                    AddressCase{u"rtsp://user@:@p@@camera.example/"_s, true},
                    AddressCase{u"rtsp://user:p/ss@camera.example/"_s, false},
                    AddressCase{u"rtsp://user:p#ss@camera.example/"_s, false}));

INSTANTIATE_TEST_SUITE_P(Damaged, CameraAddress,
                         testing::Values(AddressCase{u"rtsp://camera.example/a b"_s, false},
                                         AddressCase{u"rtsp://camera.example/\u200B"_s, false},
                                         AddressCase{u"\uFEFFrtsp://camera.example/"_s, false},
                                         AddressCase{u"rtsp:\\\\camera.example\\x"_s, false},
                                         AddressCase{u"rtsp://cam era.example/"_s, false},
                                         AddressCase{u" rtsp://camera.example/"_s, false},
                                         AddressCase{u"rtsp://camera.example/\n"_s, false},
                                         AddressCase{u"rtsp://camera.example/\u0007"_s, false},
                                         AddressCase{u"rtsp://camera.example:99999/"_s, false},
                                         AddressCase{u"rtsp://[::1/"_s, false}));

TEST(EncodedCameraAddress, EncodesTheDelimiterInUserNameAndPassword) {
    EXPECT_EQ(encodedCameraAddress(u"rtsp://user:p@ss@camera.example/"_s),
              u"rtsp://user:p%40ss@camera.example/"_s);
    EXPECT_EQ(encodedCameraAddress(u"RTSP://me@home:@@camera.example:554"_s),
              u"RTSP://me%40home:%40@camera.example:554"_s);
}

TEST(EncodedCameraAddress, LeavesOtherAddressesUnchanged) {
    for (const QString &address :
         {u""_s, u"rtsp://"_s, u"rtsp://camera.example/"_s, u"rtsp://user:p%40ss@camera.example/"_s,
          u"rtsp://camera.example/a@b"_s, u"rtsp://camera.example?a@b"_s, u"user:p@ss@host"_s,
          u"rtsp://user:p/@ss@camera.example/"_s})
        EXPECT_EQ(encodedCameraAddress(address), address);
}

TEST(CameraAddressProblem, NamesTheMistake) {
    const QString space = u"This one contains a space or an invisible character."_s;
    const QString encoding =
        u"In a user name or password, write / as %2F, ? as %3F and # as %23."_s;
    const QString port = u"The port must be a number from 1 to 65535."_s;
    const QString host = u"This one names no host."_s;
    EXPECT_EQ(cameraAddressProblem(u"rtsp://camera.example/a b"_s), space);
    EXPECT_EQ(cameraAddressProblem(u"rtsp://user:p/ss@camera.example/"_s), encoding);
    EXPECT_EQ(cameraAddressProblem(u"rtsp://user:p#ss@camera.example/"_s), encoding);
    EXPECT_EQ(cameraAddressProblem(u"rtsp://camera.example:99999/"_s), port);
    EXPECT_EQ(cameraAddressProblem(u"rtsp:///path"_s), host);
    EXPECT_EQ(cameraAddressProblem(u"rtsp://user:pass@/path"_s), host);
}

TEST(CameraAddressProblem, IsEmptyForPlayableAndForForeignAddresses) {
    for (const QString &address : {u"rtsp://user:p@ss@camera.example/"_s, u""_s,
                                   u"http://camera.example/"_s, u"camera.example"_s, u"rtsp://"_s})
        EXPECT_EQ(cameraAddressProblem(address), QString()) << qPrintable(address);
}

TEST(SpokenAddress, ContainsHostAndPort) {
    EXPECT_EQ(spokenAddress(u"rtsp://camera.example/stream"_s), u"Camera at camera.example"_s);
    EXPECT_EQ(spokenAddress(u" rtsp://192.168.1.20:8554/1 "_s),
              u"Camera at 192.168.1.20, port 8554"_s);
    EXPECT_EQ(spokenAddress(u"rtsp://[2001:db8::7]/x"_s), u"Camera at 2001:db8::7"_s);
}

TEST(SpokenAddress, ReportsAMissingAddress) {
    for (const QString &address : {u""_s, u"  "_s, u"rtsp://"_s})
        EXPECT_EQ(spokenAddress(address), u"No address yet"_s) << qPrintable(address);
}

TEST(SpokenAddress, NeverContainsAPossibleSecret) {
    for (const QString &address :
         {u"rtsp://user:s3cret@camera.example/"_s, u"rtsp://s3cret@camera.example/"_s,
          u"rtsp://camera.example/user=admin&password=s3cret"_s,
          u"rtsp://camera.example/x?token=s3cret"_s, u"rtsp://camera.example/#s3cret"_s,
          u"rtsp://user:p@s3cret/w@camera.example/"_s, u"rtsp://user:p/s3cret@camera.example/"_s,
          u"rtsp://s3cret:12/4@camera.example/"_s, u"rtsp://s3cret:12#4@camera.example/"_s,
          u"rtsp://s3cret?4@camera.example/"_s, u"user:s3cret@camera.example"_s, u"s3cret"_s})
        EXPECT_FALSE(spokenAddress(address).contains(u"s3cret"_s)) << qPrintable(address);
}

} // namespace
} // namespace lumvik
