#include "configuration/CameraConfiguration.h"

#include "TestFolder.h"
#include "platform/LumvikLog.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <ostream>

namespace lumvik {

void PrintTo(const Camera &camera, std::ostream *out) {
    *out << qPrintable(camera.name) << " at " << qPrintable(camera.url);
}

namespace {

using namespace test;

using Decoded = tl::expected<CameraConfiguration, DecodingError>;

Decoded decoded(const QByteArray &bytes) {
    return CameraConfiguration::decoded(bytes);
}

/// Returns a document with one camera. `text` is inserted unchanged between the quotation marks of
/// the camera's name.
QByteArray documentNaming(const QByteArray &text) {
    return R"({"cameras":[{"name":")" + text + R"(","url":"u"}]})";
}

CameraList listNaming(const QString &name) {
    return {{name, u"u"_s}};
}

CameraList afterRoundTrip(const CameraList &cameras) {
    const Decoded back = decoded(CameraConfiguration{cameras}.encoded());
    EXPECT_TRUE(back.has_value());
    return back ? back->cameras : CameraList();
}

TEST(Camera, CamerasWithEqualNamesAndAddressesAreEqual) {
    const Camera camera{u"Door"_s, u"rtsp://a/b"_s};
    EXPECT_EQ(camera, (Camera{u"Door"_s, u"rtsp://a/b"_s}));
    EXPECT_NE(camera, (Camera{u"door"_s, u"rtsp://a/b"_s}));
    EXPECT_NE(camera, (Camera{u"Door "_s, u"rtsp://a/b"_s}));
    EXPECT_NE(camera, (Camera{u"Door"_s, u"rtsp://A/b"_s}));
    EXPECT_NE(camera, (Camera{u"Gate"_s, u"rtsp://a/b"_s}));
}

TEST(Camera, ComparisonDoesNotNormaliseUnicode) {
    const Camera composed{QString(QChar(0xe9)), u"u"_s};
    const Camera decomposed{u"e"_s + QChar(0x301), u"u"_s};
    EXPECT_NE(composed, decomposed);
}

TEST(Camera, IndexOfFindsACameraByItsValue) {
    EXPECT_EQ(twoCameras().indexOf(Camera{u"Yard"_s, u"rtsp://camera.example/yard"_s}), 1);
    EXPECT_EQ(twoCameras().indexOf(Camera{u"YARD"_s, u"rtsp://camera.example/yard"_s}), -1);
}

TEST(CameraConfigurationErrors, MessagesAndOrderAreFixed) {
    EXPECT_EQ(errorDescription(CameraConfigurationError::noCameras), u"No cameras were found."_s);
    EXPECT_EQ(errorDescription(CameraConfigurationError::invalidFile),
              u"The selected file does not contain a supported camera list."_s);
    EXPECT_EQ(errorDescription(CameraConfigurationError::changedElsewhere),
              u"The camera list was changed elsewhere."_s);
    EXPECT_LT(CameraConfigurationError::noCameras, CameraConfigurationError::invalidFile);
    EXPECT_EQ(errorDescription(StoreError(CameraConfigurationError::noCameras)),
              u"No cameras were found."_s);
}

TEST(CameraConfigurationErrors, FileErrorMessageContainsTheFileNameAndTheReason) {
    using Operation = FileError::Operation;
    EXPECT_EQ(errorDescription(FileError{Operation::write, u"/home/me/cameras.json"_s, ENOSPC}),
              u"The file “cameras.json” could not be written: the disk is full."_s);
    EXPECT_EQ(errorDescription(FileError{Operation::read, u"/home/me/cameras.json"_s, EACCES}),
              u"The file “cameras.json” could not be read: you do not have permission."_s);
    EXPECT_EQ(errorDescription(FileError{Operation::read, u"/home/me/cameras.json"_s, ENOENT}),
              u"The file “cameras.json” could not be read: it does not exist."_s);
    EXPECT_EQ(errorDescription(FileError{Operation::createFolder, u"/home/me/lumvik"_s, EROFS}),
              u"The folder “lumvik” could not be created: the disk cannot be written to."_s);
    EXPECT_EQ(errorDescription(FileError{Operation::setPermissions, u"/media/stick/a"_s, EPERM}),
              u"The file “a” could not be made private: you do not have permission."_s);
}

TEST(CameraConfigurationErrors, EveryErrorHasAMessage) {
    for (int code = 1; code < 134; ++code) {
        const QString text = errorDescription(FileError{FileError::Operation::read, u"a"_s, code});
        EXPECT_TRUE(text.startsWith(u"The file “a” could not be read: "_s) && text.endsWith(u'.'));
        EXPECT_FALSE(text.endsWith(u": ."_s)) << code;
    }
    for (const auto error :
         {DecodingError::notJson, DecodingError::notAnObject, DecodingError::noCameraArray,
          DecodingError::tooComplex, DecodingError::badCamera})
        EXPECT_TRUE(errorDescription(error).startsWith(u"The file "_s));
}

TEST(CameraConfigurationErrors, PasswordInAFileNameIsRedacted) {
    LumvikLog::protectAddresses({u"rtsp://me:opensesame@camera.example/1"_s});
    const QString text = errorDescription(
        FileError{FileError::Operation::write, u"/home/me/me opensesame.json"_s, ENOSPC});
    EXPECT_TRUE(text.contains(u"the disk is full"_s));
    EXPECT_FALSE(text.contains(u"opensesame"_s)) << qPrintable(text);
}

TEST(CameraDocument, EncodedFormIsIndentedJsonWithoutFinalLineBreak) {
    EXPECT_EQ(CameraConfiguration{twoCameras()}.encoded(),
              "{\n"
              "    \"cameras\": [\n"
              "        {\n"
              "            \"name\": \"Front door\",\n"
              "            \"url\": \"rtsp://user:secret@camera.example/front\"\n"
              "        },\n"
              "        {\n"
              "            \"name\": \"Yard\",\n"
              "            \"url\": \"rtsp://camera.example/yard\"\n"
              "        }\n"
              "    ]\n"
              "}");
}

TEST(CameraDocument, EncodedFormIsUtf8WithoutByteOrderMark) {
    const QByteArray bytes = CameraConfiguration{{{u"Küche 😀"_s, u"rtsp://a/ü"_s}}}.encoded();
    EXPECT_TRUE(bytes.startsWith('{'));
    EXPECT_TRUE(bytes.endsWith('}'));
    EXPECT_TRUE(bytes.contains("\"name\": \"K\xC3\xBC"
                               "che \xF0\x9F\x98\x80\""));
}

TEST(CameraDocument, SlashesAreNotEscaped) {
    const QByteArray bytes = CameraConfiguration{{{u"a/b"_s, u"rtsp://h//x"_s}}}.encoded();
    EXPECT_TRUE(bytes.contains("rtsp://h//x"));
    EXPECT_FALSE(bytes.contains('\\'));
}

TEST(CameraDocument, EqualListsProduceEqualBytes) {
    EXPECT_EQ(CameraConfiguration{manyCameras(50)}.encoded(),
              CameraConfiguration{manyCameras(50)}.encoded());
}

TEST(CameraDocument, EmptyListCanBeEncodedAndDecoded) {
    const QByteArray bytes = CameraConfiguration{}.encoded();
    const Decoded back = decoded(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->cameras.isEmpty());
    EXPECT_TRUE(decoded(R"({"cameras":[]})").has_value());
}

TEST(CameraDocument, RoundTripKeepsOrderAndDuplicates) {
    const CameraList cameras{
        {u"b"_s, u"2"_s}, {u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}, {u"B"_s, u"2"_s}};
    EXPECT_EQ(afterRoundTrip(cameras), cameras);
}

TEST(CameraDocument, RoundTripKeepsUnusualStrings) {
    const QList<QString> texts{
        u""_s,
        u"  leading and trailing blanks \t\n"_s,
        u"quote \" backslash \\ slash / \\u0041"_s,
        QString(QChar(0)) + u"a"_s + QChar(0),
        QString(QChar(1)) + QChar(0x1f) + QChar(0x7f) + QChar(0x80) + QChar(0x9f),
        u"é"_s,
        u"e"_s + QChar(0x301),
        u"😀👨‍👩‍👧🇩🇪"_s,
        u"שלום مرحبا"_s,
        QString(QChar(0x202e)) + u"turned"_s + QChar(0x2028) + QChar(0x2029),
        QString(QChar(0xfeff)),
        QString(QChar(0xfeff)) + QChar(0xfeff) + u"mark first"_s,
        u"mark within"_s + QChar(0xfeff) + u"\""_s + QChar(0xfeff),
        u"\\"_s + QChar(0xfeff),
        QString(QChar(0xfffd)) + QChar(0xfffe) + QChar(0xffff),
        QString(QChar(0xd800)),
        u"half a pair "_s + QChar(0xdc00) + QChar(0xd83d) + u" here"_s,
        QString(100000, u'x') + u"ü"_s,
        u"</script>&<>'`"_s,
    };
    for (const QString &text : texts) {
        EXPECT_EQ(afterRoundTrip({{text, u"u"_s}}), (CameraList{{text, u"u"_s}}));
        EXPECT_EQ(afterRoundTrip({{u"n"_s, text}}), (CameraList{{u"n"_s, text}}));
    }
}

TEST(CameraDocument, RoundTripKeepsEveryUnicodeCharacter) {
    CameraList cameras;
    for (char32_t first = 0; first < 0x110000; first += 0x100) {
        QString text;
        for (char32_t code = first; code < first + 0x100; ++code)
            text += QString::fromUcs4(&code, 1);
        cameras.append({text, text.left(1)});
    }
    EXPECT_TRUE(afterRoundTrip(cameras) == cameras);
}

TEST(CameraDocument, StringsAreNeitherTrimmedNorValidated) {
    const Decoded back =
        decoded(R"({"cameras":[{"name":"  ","url":"no address at all "},{"name":"","url":""}]})");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cameras, (CameraList{{u"  "_s, u"no address at all "_s}, {u""_s, u""_s}}));
}

TEST(CameraDocument, UnknownMembersAreIgnoredAndNotEncoded) {
    const Decoded back = decoded(R"({"version":{"deep":[1,null]},"cameras":[
        {"id":7,"url":"u","x":[{"name":3}],"name":"n"}],"url":null})");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cameras, listNaming(u"n"_s));
    const QByteArray written = back->encoded();
    for (const char *key : {"version", "deep", "id", "\"x\""})
        EXPECT_FALSE(written.contains(key)) << key;
}

struct Refused {
    const char *what;
    QByteArray bytes;
    DecodingError error;
};

void PrintTo(const Refused &refused, std::ostream *out) {
    *out << refused.what;
}

class RefusedDocuments : public testing::TestWithParam<Refused> {};

TEST_P(RefusedDocuments, AreNotDecoded) {
    const Decoded back = decoded(GetParam().bytes);
    ASSERT_FALSE(back.has_value()) << GetParam().what;
    EXPECT_EQ(back.error(), GetParam().error) << GetParam().what;
}

const QByteArray goodCamera = R"({"name":"n","url":"u"})";

INSTANTIATE_TEST_SUITE_P(
    All, RefusedDocuments,
    testing::Values(
        Refused{"empty document", "", DecodingError::notJson},
        Refused{"blanks only", " \n\t", DecodingError::notJson},
        Refused{"a word", "cameras", DecodingError::notJson},
        Refused{"null", "null", DecodingError::notJson},
        Refused{"only a byte-order mark", "\xEF\xBB\xBF", DecodingError::notJson},
        Refused{"bare array", "[" + goodCamera + "]", DecodingError::notAnObject},
        Refused{"bare camera", goodCamera, DecodingError::noCameraArray},
        Refused{"empty object", "{}", DecodingError::noCameraArray},
        Refused{"key in another case", R"({"Cameras":[]})", DecodingError::noCameraArray},
        Refused{"cameras is null", R"({"cameras":null})", DecodingError::noCameraArray},
        Refused{"cameras is an object", R"({"cameras":{}})", DecodingError::noCameraArray},
        Refused{"cameras is a string", R"({"cameras":"[]"})", DecodingError::noCameraArray},
        Refused{"cameras is a number", R"({"cameras":0})", DecodingError::noCameraArray},
        Refused{"camera is null", R"({"cameras":[null]})", DecodingError::badCamera},
        Refused{"camera is a string", R"({"cameras":["rtsp://a"]})", DecodingError::badCamera},
        Refused{"camera is an array", R"({"cameras":[["n","u"]]})", DecodingError::badCamera},
        Refused{"camera is empty", R"({"cameras":[{}]})", DecodingError::badCamera},
        Refused{"name is missing", R"({"cameras":[{"url":"u"}]})", DecodingError::badCamera},
        Refused{"name is null", R"({"cameras":[{"name":null,"url":"u"}]})",
                DecodingError::badCamera},
        Refused{"name is a number", R"({"cameras":[{"name":1,"url":"u"}]})",
                DecodingError::badCamera},
        Refused{"name is a Boolean", R"({"cameras":[{"name":true,"url":"u"}]})",
                DecodingError::badCamera},
        Refused{"url is missing", R"({"cameras":[{"name":"n"}]})", DecodingError::badCamera},
        Refused{"url is null", R"({"cameras":[{"name":"n","url":null}]})",
                DecodingError::badCamera},
        Refused{"url is a number", R"({"cameras":[{"name":"n","url":554}]})",
                DecodingError::badCamera},
        Refused{"url is an array", R"({"cameras":[{"name":"n","url":["u"]}]})",
                DecodingError::badCamera},
        Refused{"one bad camera among good ones",
                R"({"cameras":[)" + goodCamera + R"(,{"name":"n"},)" + goodCamera + "]}",
                DecodingError::badCamera},
        Refused{"text after the document", R"({"cameras":[]} x)", DecodingError::notJson},
        Refused{"two documents", R"({"cameras":[]}{"cameras":[]})", DecodingError::notJson},
        Refused{"zero byte after the document", QByteArray(R"({"cameras":[]})") + '\0',
                DecodingError::notJson},
        Refused{"text before the document", R"(x{"cameras":[]})", DecodingError::notJson},
        Refused{"comma after the last camera", R"({"cameras":[)" + goodCamera + ",]}",
                DecodingError::notJson},
        Refused{"comment", R"(/* mine */{"cameras":[]})", DecodingError::notJson},
        Refused{"apostrophes instead of quotation marks", "{'cameras':[]}", DecodingError::notJson},
        Refused{"key without quotation marks", "{cameras:[]}", DecodingError::notJson},
        Refused{"invalid number", R"({"cameras":[],"x":01})", DecodingError::notJson},
        Refused{"stray byte in a string", documentNaming("a\xFF"), DecodingError::notJson},
        Refused{"Latin-1",
                documentNaming("K\xFC"
                               "che"),
                DecodingError::notJson},
        Refused{"truncated character", documentNaming("\xE2\x82"), DecodingError::notJson},
        Refused{"overlong encoding of a slash", documentNaming("\xC0\xAF"), DecodingError::notJson},
        Refused{"surrogate in UTF-8", documentNaming("\xED\xA0\x80"), DecodingError::notJson},
        Refused{"code point beyond Unicode", documentNaming("\xF4\x90\x80\x80"),
                DecodingError::notJson},
        Refused{"stray byte in an ignored member", "{\"cameras\":[],\"x\":\"\xFF\"}",
                DecodingError::notJson},
        Refused{"stray byte in a key", "{\"cameras\":[],\"\xFF\":1}", DecodingError::notJson},
        Refused{"stray byte outside strings", "{\"cameras\":[\xFF]}", DecodingError::notJson},
        Refused{"UTF-16", QByteArray("{\0\"\0", 4), DecodingError::notJson},
        Refused{"UTF-16 with a byte-order mark", QByteArray("\xFF\xFE{\0}\0", 6),
                DecodingError::notJson},
        Refused{"zero bytes only", QByteArray(4096, '\0'), DecodingError::notJson},
        Refused{"zero byte in a string", documentNaming(QByteArray("a\0b", 3)),
                DecodingError::notJson},
        Refused{"line break in a string", documentNaming("a\nb"), DecodingError::notJson},
        Refused{"tab in a string", documentNaming("a\tb"), DecodingError::notJson},
        Refused{"unknown escape sequence", documentNaming("\\q"), DecodingError::notJson},
        Refused{"zero byte in an escape sequence", documentNaming(QByteArray("\\\0", 2)),
                DecodingError::notJson},
        Refused{"invalid escape sequence", documentNaming("\\u12g4"), DecodingError::notJson},
        Refused{"nested too deeply", R"({"cameras":[],"x":)" + QByteArray(1000000, '['),
                DecodingError::tooComplex},
        Refused{"nested one level too deeply",
                R"({"cameras":[],"x":)" + QByteArray(64, '[') + QByteArray(64, ']') + "}",
                DecodingError::tooComplex},
        Refused{"too many values",
                R"({"cameras":[],"x":[0)" + QByteArray(",0").repeated(1'000'000) + "]}",
                DecodingError::tooComplex},
        Refused{"too many members",
                R"({"cameras":[],"x":{"":0)" + QByteArray(",\"\":0").repeated(500'000) + "}}",
                DecodingError::tooComplex},
        Refused{"too many empty arrays",
                R"({"cameras":[],"x":[[])" + QByteArray(",[]").repeated(500'000) + "]}",
                DecodingError::tooComplex}));

struct Accepted {
    const char *what;
    QByteArray bytes;
    QString name;
};

void PrintTo(const Accepted &accepted, std::ostream *out) {
    *out << accepted.what;
}

class AcceptedDocuments : public testing::TestWithParam<Accepted> {};

TEST_P(AcceptedDocuments, AreDecoded) {
    const Decoded back = decoded(GetParam().bytes);
    ASSERT_TRUE(back.has_value()) << GetParam().what;
    EXPECT_EQ(back->cameras, listNaming(GetParam().name)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    All, AcceptedDocuments,
    testing::Values(
        Accepted{"compact document", documentNaming("n"), u"n"_s},
        Accepted{"surrounding blanks", " \r\n\t" + documentNaming("n") + "\r\n", u"n"_s},
        Accepted{"leading byte-order mark", "\xEF\xBB\xBF" + documentNaming("n"), u"n"_s},
        Accepted{"keys in another order", R"({"cameras":[{"url":"u","name":"n"}]})", u"n"_s},
        Accepted{"escaped slashes", documentNaming("a\\/b"), u"a/b"_s},
        Accepted{"every escape sequence", documentNaming(R"(\"\\\/\b\f\n\r\t\u0041)"),
                 u"\"\\/\b\f\n\r\tA"_s},
        Accepted{"escaped surrogate pair", documentNaming(R"(\ud83d\ude00)"), u"😀"_s},
        Accepted{"escaped zero character", documentNaming(R"(a\u0000b)"),
                 u"a"_s + QChar(0) + u"b"_s},
        Accepted{"escaped key", R"({"\u0063ameras":[{"name":"n","url":"u"}]})", u"n"_s},
        Accepted{"quotation mark after a backslash", documentNaming(R"(\\\")"), u"\\\""_s},
        Accepted{"byte-order mark at the start of a string", documentNaming("\xEF\xBB\xBFx"),
                 QString(QChar(0xfeff)) + u"x"_s},
        Accepted{"last of two members is used",
                 R"({"cameras":[],"cameras":[{"name":"m","name":"n","url":"u"}]})", u"n"_s},
        Accepted{"nesting in an ignored member",
                 R"({"x":)" + QByteArray(63, '[') + QByteArray(63, ']') +
                     R"(,"cameras":[{"name":"n","url":"u"}]})",
                 u"n"_s},
        Accepted{"many arrays that are not nested",
                 R"({"x":[[])" + QByteArray(",[]").repeated(10'000) +
                     R"(],"cameras":[{"name":"n","url":"u"}]})",
                 u"n"_s},
        Accepted{"structural characters in a string", documentNaming(QByteArray(2'000, '[')),
                 QString(2'000, u'[')},
        Accepted{"many values in an ignored member",
                 R"({"cameras":[{"name":"n","url":"u"}],"x":[0)" +
                     QByteArray(",0").repeated(900'000) + "]}",
                 u"n"_s}));

TEST(CameraDocument, DocumentTruncatedAtAnyByteIsRefused) {
    const QByteArray whole = CameraConfiguration{{{u"Tür 😀"_s, u"rtsp://a/\"\\"_s}}}.encoded();
    ASSERT_TRUE(decoded(whole));
    for (qsizetype length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(decoded(whole.first(length)).has_value()) << length;
}

TEST(CameraDocument, DocumentWithAZeroByteAtAnyPositionIsRefused) {
    const QByteArray whole = CameraConfiguration{twoCameras()}.encoded();
    for (qsizetype at = 0; at < whole.size(); ++at) {
        QByteArray damaged = whole;
        damaged[at] = '\0';
        EXPECT_FALSE(decoded(damaged).has_value()) << at;
    }
}

/// Damaged input must never crash the decoder. If a damaged document is accepted, the decoded list
/// must survive another round trip.
TEST(CameraDocument, DocumentWithAnyReplacedByteIsRefusedOrSurvivesARoundTrip) {
    const QByteArray whole = CameraConfiguration{twoCameras()}.encoded();
    for (qsizetype at = 0; at < whole.size(); ++at) {
        for (int byte = 0; byte < 256; ++byte) {
            QByteArray damaged = whole;
            damaged[at] = static_cast<char>(byte);
            if (const Decoded back = decoded(damaged)) {
                const CameraList again = afterRoundTrip(back->cameras);
                ASSERT_EQ(again, back->cameras) << at << ' ' << byte;
            }
        }
    }
}

TEST(CameraDocument, TenThousandCamerasAreEncodedAndDecodedQuickly) {
    const CameraList cameras = manyCameras(10000);
    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes = CameraConfiguration{cameras}.encoded();
    const qint64 encoding = timer.restart();
    const Decoded back = decoded(bytes);
    const qint64 decoding = timer.elapsed();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cameras, cameras);
    RecordProperty("encoding_ms", static_cast<int>(encoding));
    RecordProperty("decoding_ms", static_cast<int>(decoding));
    // The limit in milliseconds is so generous that only quadratic run time exceeds it.
    EXPECT_LT(encoding + decoding, 5000);
}

} // namespace
} // namespace lumvik
