#include "configuration/CameraListBounds.h"

#include "TestFolder.h"
#include "platform/LumvikLog.h"

namespace lumvik {
namespace {

using namespace test;
using Kind = CameraListExcess::Kind;

TEST(CameraListBounds, NameMayHaveAThousandCharacters) {
    EXPECT_FALSE(isTooLongName(QString(1000, u'n')));
    EXPECT_TRUE(isTooLongName(QString(1001, u'n')));
    EXPECT_FALSE(isTooLongName(u"ü"_s.repeated(1000)));
    EXPECT_FALSE(isTooLongName(u"😀"_s.repeated(1000))) << "a character with two code units";
    EXPECT_TRUE(isTooLongName(u"😀"_s.repeated(1001)));
}

TEST(CameraListBounds, AddressMayHaveEightKilobytes) {
    EXPECT_FALSE(isTooLongAddress(QString(8192, u'a')));
    EXPECT_TRUE(isTooLongAddress(QString(8193, u'a')));
    EXPECT_FALSE(isTooLongAddress(u"ü"_s.repeated(4096)));
    EXPECT_TRUE(isTooLongAddress(u"ü"_s.repeated(4097)));
}

TEST(CameraListBounds, ListMayHaveTenThousandCameras) {
    EXPECT_EQ(excessOf(manyCameras(10'000)), std::nullopt);
    const CameraList cameras = manyCameras(10'002);
    EXPECT_EQ(excessOf(cameras),
              (CameraListExcess{Kind::tooManyCameras, 10'000, cameras.at(10'000).name}));
}

TEST(CameraListBounds, FirstCameraBeyondABoundIsFound) {
    CameraList cameras = manyCameras(3);
    EXPECT_EQ(excessOf(cameras), std::nullopt);
    cameras[2].name = QString(1001, u'n');
    EXPECT_EQ(excessOf(cameras), (CameraListExcess{Kind::longName, 2, QString(1001, u'n')}));
    cameras[1].url = QString(8193, u'a');
    EXPECT_EQ(excessOf(cameras), (CameraListExcess{Kind::longAddress, 1, u"Camera 1"_s}));
}

TEST(CameraListBounds, MessagesNameTheCameraAndTheBound) {
    EXPECT_EQ(errorDescription({Kind::tooManyCameras, 10'000, u"Yard"_s}),
              u"Camera 10,001, “Yard”, is one too many: a list can have at most 10,000 cameras."_s);
    EXPECT_EQ(errorDescription({Kind::longAddress, 2, u"Yard"_s}),
              u"The address of camera 3, “Yard”, must not be longer than 8,192 bytes."_s);
    EXPECT_EQ(errorDescription({Kind::longAddress, 2, u" "_s}),
              u"The address of camera 3 must not be longer than 8,192 bytes."_s);
    EXPECT_EQ(errorDescription({Kind::longName, 0, QString(1001, u'n')}),
              u"The name of camera 1, “%1…”, must not be longer than 1,000 characters."_s.arg(
                  QString(40, u'n')));
}

TEST(CameraListBounds, MessagesContainNoAddress) {
    LumvikLog::protectAddresses({u"rtsp://me:opensesame@camera.example/"_s});
    for (const Kind kind : {Kind::tooManyCameras, Kind::longName, Kind::longAddress}) {
        const QString text =
            errorDescription({kind, 0, u"me:opensesame@camera.example"_s + QString(1001, u'n')});
        EXPECT_FALSE(text.contains(u"opensesame"_s)) << qPrintable(text);
    }
}

} // namespace
} // namespace lumvik
