#include "editor/PastedCameras.h"

#include <gtest/gtest.h>

namespace lumvik {
namespace {

using namespace Qt::StringLiterals;

TEST(PastedCamerasTest, EachLineMakesACameraThatIsNamedByItsHost) {
    const PastedCameras pasted = pastedCameras(
        u"rtsp://anna:s3cret@192.168.1.20/a\r\n\n  \"yard.example:8554/b\"\n# a comment\n"_s, {});
    EXPECT_EQ(pasted.cameras,
              (CameraList{{u"192.168.1.20"_s, u"rtsp://anna:s3cret@192.168.1.20/a"_s},
                          {u"yard.example"_s, u"rtsp://yard.example:8554/b"_s}}));
    EXPECT_EQ(pasted.problems, QString());
}

TEST(PastedCamerasTest, LinesThatAreNotUnderstoodAreToldWithoutTheirText) {
    const PastedCameras pasted =
        pastedCameras(u"rtsp://camera/a\nhttp://anna:s3cret@camera/\nrtsp://camera/b"_s, {});
    EXPECT_EQ(pasted.cameras.size(), 2);
    EXPECT_TRUE(pasted.problems.startsWith(u"Address 2: "_s)) << qPrintable(pasted.problems);
    EXPECT_FALSE(pasted.problems.contains(u"s3cret"_s));
    EXPECT_EQ(pasted.problems.count(u'\n'), 0);
}

TEST(PastedCamerasTest, ManyProblemsAreCounted) {
    const PastedCameras pasted = pastedCameras(u"http://camera/\n"_s.repeated(100), {});
    EXPECT_TRUE(pasted.cameras.isEmpty());
    EXPECT_TRUE(pasted.problems.endsWith(u"\n95 more were not understood."_s));
    EXPECT_EQ(pasted.problems.count(u'\n'), 5);
}

TEST(PastedCamerasTest, AddressesInTheListAreNotAddedAgain) {
    const PastedCameras pasted = pastedCameras(
        u"rtsp://camera/a\nrtsp://camera/b\nrtsp://camera/b"_s, {u"rtsp://camera/a"_s});
    EXPECT_EQ(pasted.cameras.size(), 1);
    EXPECT_EQ(pasted.problems, u"2 addresses are in the list already."_s);
}

TEST(PastedCamerasTest, NothingIsTold) {
    for (const QString &text : {QString(), u"  \n\n"_s, u"# only a comment"_s}) {
        const PastedCameras pasted = pastedCameras(text, {});
        EXPECT_TRUE(pasted.cameras.isEmpty());
        EXPECT_EQ(pasted.problems, u"There is no address in what was pasted."_s);
    }
}

} // namespace
} // namespace lumvik
