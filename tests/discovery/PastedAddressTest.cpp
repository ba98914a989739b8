#include "discovery/PastedAddress.h"

#include "configuration/CameraAddress.h"
#include "configuration/CameraListBounds.h"
#include "engine/link/CameraEndpoint.h"

#include <gtest/gtest.h>

#include <random>

namespace lumvik {
namespace {

using namespace Qt::StringLiterals;

struct PasteCase {
    QString pasted;
    QString address;
};

struct ProblemCase {
    QString pasted;
    PasteProblem problem;
};

void PrintTo(const PasteCase &row, std::ostream *out) {
    *out << row.pasted.toStdString();
}

void PrintTo(const ProblemCase &row, std::ostream *out) {
    *out << row.pasted.toStdString();
}

class UnderstoodPaste : public testing::TestWithParam<PasteCase> {};

TEST_P(UnderstoodPaste, BecomesAnAddress) {
    const PastedAddress address = pastedAddress(GetParam().pasted);
    ASSERT_TRUE(address) << "problem " << static_cast<int>(address.error());
    EXPECT_EQ(*address, GetParam().address);
}

TEST_P(UnderstoodPaste, ChangesNoMoreWhenItIsPastedAgain) {
    const PastedAddress again = pastedAddress(GetParam().address);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, GetParam().address);
}

TEST_P(UnderstoodPaste, CanBePlayedUnlessItIsEncrypted) {
    if (!GetParam().address.startsWith(u"rtsps"_s)) {
        EXPECT_TRUE(isCameraAddress(GetParam().address));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decorated, UnderstoodPaste,
    testing::Values(
        PasteCase{u"rtsp://192.168.1.20:554/live"_s, u"rtsp://192.168.1.20:554/live"_s},
        PasteCase{u"  rtsp://192.168.1.20/live\t\n"_s, u"rtsp://192.168.1.20/live"_s},
        PasteCase{u"\u00A0rtsp://192.168.1.20/live\u00A0"_s, u"rtsp://192.168.1.20/live"_s},
        PasteCase{u"\uFEFFrtsp://camera.example/\u200Blive"_s, u"rtsp://camera.example/live"_s},
        PasteCase{u"\"rtsp://camera.example/live\""_s, u"rtsp://camera.example/live"_s},
        PasteCase{u"'rtsp://camera.example/live'"_s, u"rtsp://camera.example/live"_s},
        PasteCase{u"`rtsp://camera.example/live`"_s, u"rtsp://camera.example/live"_s},
        PasteCase{u"“rtsp://camera.example/live”"_s, u"rtsp://camera.example/live"_s},
        PasteCase{u"„rtsp://camera.example/live“"_s, u"rtsp://camera.example/live"_s},
        PasteCase{u"«rtsp://camera.example/live»"_s, u"rtsp://camera.example/live"_s},
        PasteCase{u"<rtsp://camera.example/live>"_s, u"rtsp://camera.example/live"_s},
        PasteCase{u"(rtsp://camera.example/live)"_s, u"rtsp://camera.example/live"_s},
        PasteCase{u" \"<rtsp://camera.example/live>\", "_s, u"rtsp://camera.example/live"_s},
        PasteCase{u"\"rtsp://camera.example/live\","_s, u"rtsp://camera.example/live"_s},
        PasteCase{u"rtsp://camera.example/live."_s, u"rtsp://camera.example/live"_s},
        PasteCase{u"rtsp://camera.example/live;"_s, u"rtsp://camera.example/live"_s},
        PasteCase{u"rtsp://camera.example/live(1)"_s, u"rtsp://camera.example/live(1)"_s},
        PasteCase{u"192.168.1.20."_s, u"rtsp://192.168.1.20"_s},
        PasteCase{u"192.168.1.20,"_s, u"rtsp://192.168.1.20"_s},
        PasteCase{u"camera.example."_s, u"rtsp://camera.example"_s},
        PasteCase{u"rtsp://camera.example./live"_s, u"rtsp://camera.example./live"_s},
        PasteCase{u"Front door: rtsp://camera.example/live"_s, u"rtsp://camera.example/live"_s},
        PasteCase{u"\"url\"=\"rtsp://camera.example/live\""_s, u"rtsp://camera.example/live"_s}));

INSTANTIATE_TEST_SUITE_P(
    Schemes, UnderstoodPaste,
    testing::Values(PasteCase{u"RTSP://camera.example/Live"_s, u"rtsp://camera.example/Live"_s},
                    PasteCase{u"rtsps://camera.example/live"_s, u"rtsps://camera.example/live"_s},
                    PasteCase{u"RtspS://camera.example:322"_s, u"rtsps://camera.example:322"_s},
                    PasteCase{u"rtsp://rtsp://camera.example/1"_s, u"rtsp://camera.example/1"_s},
                    PasteCase{u"rtsp://rtsps://camera.example/1"_s, u"rtsps://camera.example/1"_s},
                    PasteCase{u"rtsp:/camera.example/1"_s, u"rtsp://camera.example/1"_s},
                    PasteCase{u"rtsp//camera.example/1"_s, u"rtsp://camera.example/1"_s},
                    PasteCase{u"rtsp:\\\\camera.example\\a\\b"_s, u"rtsp://camera.example/a/b"_s},
                    PasteCase{u"//camera.example/1"_s, u"rtsp://camera.example/1"_s},
                    PasteCase{u"192.168.1.20"_s, u"rtsp://192.168.1.20"_s},
                    PasteCase{u"192.168.1.20:8554"_s, u"rtsp://192.168.1.20:8554"_s},
                    PasteCase{u"192.168.1.20:554/live/main?a=1&b=2"_s,
                              u"rtsp://192.168.1.20:554/live/main?a=1&b=2"_s},
                    PasteCase{u"camera.local:554/path"_s, u"rtsp://camera.local:554/path"_s},
                    PasteCase{u"front_door/path"_s, u"rtsp://front_door/path"_s},
                    PasteCase{u"camera"_s, u"rtsp://camera"_s},
                    PasteCase{u"rtsp:8554/x"_s, u"rtsp://rtsp:8554/x"_s},
                    PasteCase{u"user:pw@192.168.1.20/path"_s,
                              u"rtsp://user:pw@192.168.1.20/path"_s},
                    PasteCase{u"user@camera.example"_s, u"rtsp://user@camera.example"_s}));

INSTANTIATE_TEST_SUITE_P(
    Passwords, UnderstoodPaste,
    testing::Values(
        PasteCase{u"rtsp://user:p@ss@camera.example/x"_s, u"rtsp://user:p%40ss@camera.example/x"_s},
        PasteCase{u"user:p@ss@camera.example/x"_s, u"rtsp://user:p%40ss@camera.example/x"_s},
        PasteCase{u"rtsp://me@home:@@camera.example"_s, u"rtsp://me%40home:%40@camera.example"_s},
        PasteCase{u"rtsp://user:p%40ss@camera.example/x"_s,
                  u"rtsp://user:p%40ss@camera.example/x"_s},
        PasteCase{u"rtsp://user:100%@camera.example/x"_s, u"rtsp://user:100%25@camera.example/x"_s},
        PasteCase{u"rtsp://user:5%zz%4@camera.example/"_s,
                  u"rtsp://user:5%25zz%254@camera.example/"_s},
        PasteCase{u"rtsp://user:p:ss@camera.example/"_s, u"rtsp://user:p:ss@camera.example/"_s},
        PasteCase{u"rtsp://user:p/ss@camera.example/x"_s, u"rtsp://user:p%2Fss@camera.example/x"_s},
        PasteCase{u"rtsp://user:p#ss@camera.example/x"_s, u"rtsp://user:p%23ss@camera.example/x"_s},
        PasteCase{u"rtsp://user:p?s@s@camera.example/x"_s,
                  u"rtsp://user:p%3Fs%40s@camera.example/x"_s},
        PasteCase{u"rtsp://user:12#4@192.168.1.20/x"_s, u"rtsp://user:12%234@192.168.1.20/x"_s},
        PasteCase{u"rtsp://user:p@/s@camera.example/x"_s,
                  u"rtsp://user:p%40%2Fs@camera.example/x"_s},
        PasteCase{u"rtsp://user:p s@camera.example/x"_s, u"rtsp://user:p%20s@camera.example/x"_s},
        PasteCase{u"rtsp://user:[a]\"<b>@camera.example/"_s,
                  u"rtsp://user:%5Ba%5D%22%3Cb%3E@camera.example/"_s},
        PasteCase{u"rtsp://user:a!$&'()*+,;=b@camera.example/"_s,
                  u"rtsp://user:a!$&'()*+,;=b@camera.example/"_s},
        PasteCase{u"rtsp://user:größe@camera.example/"_s, u"rtsp://user:größe@camera.example/"_s},
        PasteCase{u"rtsp://user:@camera.example/"_s, u"rtsp://user:@camera.example/"_s},
        PasteCase{u"rtsp://:@camera.example/"_s, u"rtsp://camera.example/"_s},
        PasteCase{u"rtsp://@camera.example/"_s, u"rtsp://camera.example/"_s}));

INSTANTIATE_TEST_SUITE_P(
    Paths, UnderstoodPaste,
    testing::Values(
        PasteCase{u"rtsp://camera.example/a@b"_s, u"rtsp://camera.example/a@b"_s},
        PasteCase{u"rtsp://camera/a@b"_s, u"rtsp://camera/a@b"_s},
        PasteCase{u"rtsp://camera.example/a@b.example/x"_s,
                  u"rtsp://camera.example/a@b.example/x"_s},
        PasteCase{u"rtsp://localhost:8554/a@b.example"_s, u"rtsp://localhost:8554/a@b.example"_s},
        PasteCase{u"rtsp://camera.example?user=a@b"_s, u"rtsp://camera.example?user=a@b"_s},
        PasteCase{u"rtsp://camera.example/50%/%41"_s, u"rtsp://camera.example/50%25/%41"_s},
        PasteCase{u"rtsp://camera.example/100%"_s, u"rtsp://camera.example/100%25"_s},
        PasteCase{u"rtsp://camera.example/{1}|2"_s, u"rtsp://camera.example/%7B1%7D%7C2"_s},
        PasteCase{u"rtsp://camera.example/?a=1&amp;b=2"_s, u"rtsp://camera.example/?a=1&b=2"_s},
        PasteCase{u"rtsp://camera.example/hof/tür"_s, u"rtsp://camera.example/hof/tür"_s}));

INSTANTIATE_TEST_SUITE_P(
    Hosts, UnderstoodPaste,
    testing::Values(PasteCase{u"192.168.001.020"_s, u"rtsp://192.168.1.20"_s},
                    PasteCase{u"192.168.1.20:"_s, u"rtsp://192.168.1.20"_s},
                    PasteCase{u"192.168.1.20:/x"_s, u"rtsp://192.168.1.20/x"_s},
                    PasteCase{u"192.168.1.20:00554"_s, u"rtsp://192.168.1.20:554"_s},
                    PasteCase{u"camera.example.:"_s, u"rtsp://camera.example"_s},
                    PasteCase{u"2001:db8::"_s, u"rtsp://[2001:db8::]"_s},
                    PasteCase{u"2001:db8::7"_s, u"rtsp://[2001:db8::7]"_s},
                    PasteCase{u"2001:db8::7/x"_s, u"rtsp://[2001:db8::7]/x"_s},
                    PasteCase{u"::1"_s, u"rtsp://[::1]"_s},
                    PasteCase{u"::ffff:192.0.2.1"_s, u"rtsp://[::ffff:192.0.2.1]"_s},
                    PasteCase{u"[2001:db8::7]"_s, u"rtsp://[2001:db8::7]"_s},
                    PasteCase{u"[2001:db8::7]:8554/x"_s, u"rtsp://[2001:db8::7]:8554/x"_s},
                    PasteCase{u"rtsp://2001:db8::7/x"_s, u"rtsp://[2001:db8::7]/x"_s},
                    PasteCase{u"user:p@w@2001:db8::7/x"_s, u"rtsp://user:p%40w@[2001:db8::7]/x"_s},
                    PasteCase{u"fe80::1%eth0"_s, u"rtsp://[fe80::1%25eth0]"_s},
                    PasteCase{u"[fe80::1%eth0]:554/x"_s, u"rtsp://[fe80::1%25eth0]:554/x"_s},
                    PasteCase{u"[fe80::1%25eth0]/x"_s, u"rtsp://[fe80::1%25eth0]/x"_s},
                    PasteCase{u"tür.example/hof"_s, u"rtsp://tür.example/hof"_s},
                    PasteCase{u"rtsp://كاميرا.example/1"_s, u"rtsp://كاميرا.example/1"_s},
                    PasteCase{u"xn--tr-xka.example"_s, u"rtsp://xn--tr-xka.example"_s}));

class RefusedPaste : public testing::TestWithParam<ProblemCase> {};

TEST_P(RefusedPaste, HasAReason) {
    const PastedAddress address = pastedAddress(GetParam().pasted);
    ASSERT_FALSE(address) << qPrintable(*address);
    EXPECT_EQ(address.error(), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, RefusedPaste,
    testing::Values(ProblemCase{u"http://192.168.1.20/"_s, PasteProblem::otherScheme},
                    ProblemCase{u"HTTPS://camera.example/"_s, PasteProblem::otherScheme},
                    ProblemCase{u"rtmp://camera.example/live"_s, PasteProblem::otherScheme},
                    ProblemCase{u"file:///home/anna"_s, PasteProblem::otherScheme},
                    ProblemCase{u"rtsp://http://camera.example/"_s, PasteProblem::otherScheme},
                    ProblemCase{u"rtspu://camera.example/"_s, PasteProblem::otherScheme}));

INSTANTIATE_TEST_SUITE_P(
    Hosts, RefusedPaste,
    testing::Values(ProblemCase{u""_s, PasteProblem::noHost},
                    ProblemCase{u"\"\""_s, PasteProblem::noHost},
                    ProblemCase{u"rtsp://"_s, PasteProblem::noHost},
                    ProblemCase{u"rtsp:///path"_s, PasteProblem::noHost},
                    ProblemCase{u"rtsp://user:pw@/path"_s, PasteProblem::noHost},
                    ProblemCase{u":554/x"_s, PasteProblem::noHost},
                    ProblemCase{u"192.168.1.300"_s, PasteProblem::badHost},
                    ProblemCase{u"192.168.1"_s, PasteProblem::badHost},
                    ProblemCase{u"12345"_s, PasteProblem::badHost},
                    ProblemCase{u"[::1/x"_s, PasteProblem::badHost},
                    ProblemCase{u"[camera]:554"_s, PasteProblem::badHost},
                    ProblemCase{u"1:2:3:4:5:6:7:8:554"_s, PasteProblem::badHost},
                    ProblemCase{u"fe80::1%e th"_s, PasteProblem::strayCharacter},
                    ProblemCase{u"fe80::1%"_s, PasteProblem::badHost},
                    ProblemCase{u"rtsp://cam%41era/"_s, PasteProblem::badHost},
                    ProblemCase{u"rtsp://{ip}/x"_s, PasteProblem::badHost},
                    ProblemCase{u",?@camera.example(@554"_s, PasteProblem::badHost},
                    ProblemCase{u"rtsp://<ip>/x"_s, PasteProblem::strayCharacter}));

INSTANTIATE_TEST_SUITE_P(
    Rest, RefusedPaste,
    testing::Values(ProblemCase{u"camera.example:0"_s, PasteProblem::badPort},
                    ProblemCase{u"camera.example:65536/x"_s, PasteProblem::badPort},
                    ProblemCase{u"camera.example:99999999999/x"_s, PasteProblem::badPort},
                    ProblemCase{u"camera.example:-1"_s, PasteProblem::badPort},
                    ProblemCase{u"camera.example:rtsp/x"_s, PasteProblem::badPort},
                    ProblemCase{u"[::1]554"_s, PasteProblem::badPort},
                    ProblemCase{u"the camera in the yard"_s, PasteProblem::strayCharacter},
                    ProblemCase{u"rtsp://camera.example/a b"_s, PasteProblem::strayCharacter},
                    ProblemCase{u"rtsp://a.example/x rtsp://b.example/y"_s,
                                PasteProblem::strayCharacter},
                    ProblemCase{u"rtsp://camera.example/\u0007x"_s, PasteProblem::strayCharacter}));

TEST(PastedAddress, LongTextIsRefused) {
    const QString longest = u"rtsp://camera.example/"_s.leftJustified(longestCameraAddress, u'x');
    EXPECT_TRUE(pastedAddress(longest));
    EXPECT_EQ(pastedAddress(longest + u'x').error(), PasteProblem::tooLong);
    // Encoding makes an address longer.
    EXPECT_EQ(pastedAddress(longest.chopped(1) + u'|').error(), PasteProblem::tooLong);
    EXPECT_EQ(pastedAddress(QString(10'000'000, u'@')).error(), PasteProblem::tooLong);
}

TEST(PastedAddress, ChangesNoMoreWhateverWasPasted) {
    const QStringList pieces{u"rtsp://"_s,     u"rtsps:"_s,
                             u"user"_s,        u"192.168.1.20"_s,
                             u"::1"_s,         u"[fe80::1%eth0]"_s,
                             u"tür.example"_s, u":"_s,
                             u"@"_s,           u"/"_s,
                             u"?"_s,           u"#"_s,
                             u"%"_s,           u"%41"_s,
                             u"."_s,           u","_s,
                             u" "_s,           u"\""_s,
                             u"<"_s,           u">"_s,
                             u"\\"_s,          u"&amp;"_s,
                             u"554"_s,         u"("_s,
                             u")"_s,           u"\u200B"_s};
    std::mt19937 random(17);
    int understood = 0;
    for (int round = 0; round < 50'000; ++round) {
        QString line;
        for (int count = std::uniform_int_distribution(1, 9)(random); count > 0; --count)
            line += pieces[std::uniform_int_distribution<qsizetype>(0, pieces.size() - 1)(random)];
        const PastedAddress address = pastedAddress(line);
        if (!address)
            continue;
        ++understood;
        const PastedAddress again = pastedAddress(*address);
        EXPECT_EQ(again.value_or(QString()).toStdString(), address->toStdString())
            << qPrintable(line);
    }
    EXPECT_GT(understood, 1000);
}

TEST(PastedAddresses, HasOneResultForEachLine) {
    const auto results = pastedAddresses(
        u"192.168.1.20\r\n\n  \nhttp://camera.example\r\"user:p@ss@camera.example/x\",\u2028::1"_s);
    ASSERT_EQ(results.size(), 4U);
    EXPECT_EQ(results[0], PastedAddress(u"rtsp://192.168.1.20"_s));
    EXPECT_EQ(results[1], PastedAddress(tl::unexpected(PasteProblem::otherScheme)));
    EXPECT_EQ(results[2], PastedAddress(u"rtsp://user:p%40ss@camera.example/x"_s));
    EXPECT_EQ(results[3], PastedAddress(u"rtsp://[::1]"_s));
}

TEST(PastedAddresses, IgnoresTheCommentsOfAPlaylist) {
    const auto results =
        pastedAddresses(u"\uFEFF#EXTM3U\n#EXTINF:-1,Front\nrtsp://camera.example/1\n"_s);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0], PastedAddress(u"rtsp://camera.example/1"_s));
}

TEST(PastedAddresses, IsEmptyWithoutText) {
    EXPECT_TRUE(pastedAddresses(u""_s).empty());
    EXPECT_TRUE(pastedAddresses(u" \n\"\"\n"_s).empty());
}

TEST(PastedAddresses, EndsWhenTheListWouldBeFull) {
    const QString line = u"camera\n"_s;
    EXPECT_EQ(pastedAddresses(line.repeated(mostCameras + 5)).size(),
              static_cast<std::size_t>(mostCameras));
}

TEST(AddressWithLogin, EncodesBoth) {
    const QString address = u"rtsp://camera.example/a@b"_s;
    EXPECT_EQ(addressWithLogin(address, u"anna"_s, u"x"_s), u"rtsp://anna:x@camera.example/a@b"_s);
    EXPECT_EQ(addressWithLogin(address, u"an:na"_s, u"p@/ö%41"_s),
              u"rtsp://an%3Ana:p%40%2F%C3%B6%2541@camera.example/a@b"_s);
    EXPECT_EQ(addressWithLogin(address, u"anna"_s, u""_s), u"rtsp://anna:@camera.example/a@b"_s);
    EXPECT_EQ(addressWithLogin(address, u""_s, u"x"_s), address);
    EXPECT_EQ(addressWithLogin(u"camera"_s, u"anna"_s, u"x"_s), u"camera"_s);
}

TEST(AddressWithLogin, IsUnderstoodByTheLinkToTheCamera) {
    const auto endpoint =
        cameraEndpoint(addressWithLogin(u"rtsp://[2001:db8::7]:554/x"_s, u"a:n@a"_s, u"p#ö%41:"_s));
    ASSERT_TRUE(endpoint && endpoint->credentials);
    EXPECT_EQ(endpoint->credentials->user, "a:n@a");
    EXPECT_EQ(QString::fromUtf8(endpoint->credentials->password), u"p#ö%41:"_s);
    EXPECT_EQ(endpoint->host, u"2001:db8::7"_s);
}

TEST(PastedAddress, IsUnderstoodByTheLinkToTheCamera) {
    const auto endpoint =
        cameraEndpoint(*pastedAddress(u"user:5%p/@#s s@192.168.001.020:00554/a%"_s));
    ASSERT_TRUE(endpoint && endpoint->credentials);
    EXPECT_EQ(endpoint->credentials->password, "5%p/@#s s");
    EXPECT_EQ(endpoint->host, u"192.168.1.20"_s);
    const auto scoped = cameraEndpoint(*pastedAddress(u"fe80::1%eth0"_s));
    ASSERT_TRUE(scoped);
    EXPECT_EQ(scoped->host, u"fe80::1%eth0"_s);
}

TEST(PasteProblemText, IsASentenceForEachProblem) {
    for (const PasteProblem problem :
         {PasteProblem::otherScheme, PasteProblem::noHost, PasteProblem::badHost,
          PasteProblem::badPort, PasteProblem::strayCharacter, PasteProblem::tooLong})
        EXPECT_TRUE(pasteProblemText(problem).endsWith(u'.'));
}

} // namespace
} // namespace lumvik
