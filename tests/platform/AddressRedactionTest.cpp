#include "platform/AddressRedaction.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lumvik {
namespace {

using namespace Qt::StringLiterals;

QString redact(const QString &text) {
    return AddressRedaction().redact(text);
}

TEST(AddressRedaction, LeavesOrdinaryTextAlone) {
    const QString text = QStringLiteral("Loading camera index 0 for selection generation 12.");
    EXPECT_EQ(redact(text), text);
    EXPECT_EQ(redact(QString()), QString());
    EXPECT_EQ(redact(QStringLiteral("[vd] Using 25.000000 FPS: ok")),
              QStringLiteral("[vd] Using 25.000000 FPS: ok"));
}

TEST(AddressRedaction, RemovesEverythingThatLooksLikeAnAddress) {
    for (const auto *address :
         {"rtsp://10.0.0.2/live", "rtsp://user:secret@10.0.0.2:554/live?x=1", "RTSP://u:p@h/x",
          "rtsps://u:p@[fe80::1]/", "tcp://u:p@h:1", "rtsp%3A%2F%2Fu%3Ap%40h", "rtsp:%2F%2Fu:p@h",
          "http://u:p@h", "rtsp://:onlypassword@h/"}) {
        const QString text = QStringLiteral("Opening %1 failed").arg(QLatin1String(address));
        const QString result = redact(text);
        EXPECT_FALSE(result.contains(QLatin1String("u:p"))) << qPrintable(result);
        EXPECT_FALSE(result.contains(QLatin1String("secret"))) << qPrintable(result);
        EXPECT_FALSE(result.contains(QLatin1String("onlypassword"))) << qPrintable(result);
        EXPECT_FALSE(result.contains(QLatin1String("u%3Ap"))) << qPrintable(result);
        EXPECT_TRUE(result.startsWith(QLatin1String("Opening "))) << qPrintable(result);
        EXPECT_TRUE(result.endsWith(QLatin1String(" failed"))) << qPrintable(result);
    }
}

TEST(AddressRedaction, RemovesAddressesBetweenQuotes) {
    EXPECT_EQ(redact(QStringLiteral("Failed to open 'rtsp://a:b@c/d'.")),
              QStringLiteral("Failed to open 'rtsp://[address withheld]'."));
}

TEST(AddressRedaction, RemovesAuthorizationHeaders) {
    EXPECT_EQ(redact(QStringLiteral("Authorization: Basic dXNlcjpzZWNyZXQ=")),
              QStringLiteral("Authorization: [withheld]"));
    EXPECT_EQ(redact(QStringLiteral("> authorization: Digest username=\"u\", response=\"0\"")),
              QStringLiteral("> authorization: [withheld]"));
}

TEST(AddressRedaction, RemovesAKnownPasswordInEveryEncoding) {
    AddressRedaction redaction;
    redaction.protect({QStringLiteral("rtsp://admin:p%40ss%3Aw%2frd@10.0.0.2/live")});
    for (const auto *form : {"p%40ss%3Aw%2frd", "p%40ss%3Aw%2Frd", "p%40ss%3aw%2frd", "p@ss:w/rd",
                             "YWRtaW46cEBzczp3L3Jk"}) {
        const QString result =
            redaction.redact(QStringLiteral("before %1 after").arg(QLatin1String(form)));
        EXPECT_EQ(result, QStringLiteral("before [withheld] after")) << form;
    }
}

TEST(AddressRedaction, FindsPasswordsThatContainDelimiters) {
    AddressRedaction redaction;
    redaction.protect({QStringLiteral("rtsp://admin:pa@ss/wo#rd?x@10.0.0.2/live")});
    EXPECT_EQ(redaction.redact(QStringLiteral("login pa@ss/wo#rd?x rejected")),
              QStringLiteral("login [withheld] rejected"));
}

TEST(AddressRedaction, FindsPasswordsInTheQuery) {
    AddressRedaction redaction;
    redaction.protect(
        {QStringLiteral("rtsp://10.0.0.2/live?user=admin&password=hunter22&channel=1")});
    EXPECT_EQ(redaction.redact(QStringLiteral("GET /live?password=hunter22")),
              QStringLiteral("GET /live?password=[withheld]"));
}

TEST(AddressRedaction, FindsPasswordsInThePath) {
    AddressRedaction redaction;
    redaction.protect(
        {QStringLiteral("rtsp://10.0.0.2/user=admin_password=tlJw8k_channel=1_stream=0")});
    EXPECT_FALSE(redaction.redact(QStringLiteral("SETUP /user=admin_password=tlJw8k_channel=1"))
                     .contains(QLatin1String("tlJw8k")));
}

TEST(AddressRedaction, ReplacesAShortPasswordOnlyAsAWholeWord) {
    AddressRedaction redaction;
    redaction.protect({QStringLiteral("rtsp://admin:12@10.0.0.2/live")});
    EXPECT_EQ(redaction.redact(QStringLiteral("frame 1234 of 12 with pass='12'")),
              QStringLiteral("frame 1234 of [withheld] with pass='[withheld]'"));
}

TEST(AddressRedaction, ReplacesTheLongerOfTwoNestedPasswordsCompletely) {
    AddressRedaction redaction;
    redaction.protect({QStringLiteral("rtsp://a:long@h/"), QStringLiteral("rtsp://a:longer@h/")});
    EXPECT_EQ(redaction.redact(QStringLiteral("x longer y")), QStringLiteral("x [withheld] y"));
}

TEST(AddressRedaction, KeepsEarlierAddressesProtected) {
    AddressRedaction redaction;
    redaction.protect({QStringLiteral("rtsp://a:first1@h/")});
    redaction.protect({QStringLiteral("rtsp://a:second2@h/")});
    EXPECT_EQ(redaction.redact(QStringLiteral("first1 second2")),
              QStringLiteral("[withheld] [withheld]"));
}

TEST(AddressRedaction, AcceptsProtectedTextsThatAreNotAddresses) {
    AddressRedaction redaction;
    redaction.protect({QString(), QStringLiteral("@"), QStringLiteral("://@"),
                       QStringLiteral("rtsp://host/path"), QStringLiteral("nonsense")});
    EXPECT_EQ(redaction.redact(QStringLiteral("nothing to hide here: @ a")),
              QStringLiteral("nothing to hide here: @ a"));
}

struct Leak {
    const char *name;
    const char *address; // protected, or null
    const char *text;
    const char *secret; // must not be in the result
};

void PrintTo(const Leak &leak, std::ostream *stream) {
    *stream << leak.name;
}

class AddressRedactionLeak : public testing::TestWithParam<Leak> {};

TEST_P(AddressRedactionLeak, IsPrevented) {
    AddressRedaction redaction;
    if (GetParam().address != nullptr)
        redaction.protect({QString::fromUtf8(GetParam().address)});
    const QString result = redaction.redact(QString::fromUtf8(GetParam().text));
    EXPECT_FALSE(result.contains(QString::fromUtf8(GetParam().secret))) << qPrintable(result);
}

INSTANTIATE_TEST_SUITE_P(
    Mistyped, AddressRedactionLeak,
    testing::Values(
        Leak{"schemeWithoutColon", "rtsp//admin:hunter22@h/l",
             "Cannot open file 'rtsp//admin:hunter22@h/l'", "hunter22"},
        Leak{"schemeWithOneSlash", "rtsp:/admin:hunter22@h/l", "Opening rtsp:/admin:hunter22@h/l",
             "hunter22"},
        Leak{"schemeWithBackslashes", "rtsp:\\\\admin:hunter22@h",
             "Opening rtsp:\\\\admin:hunter22@h", "hunter22"},
        Leak{"missingScheme", "admin:hunter22@h/live", "Failed to open admin:hunter22@h/live.",
             "hunter22"},
        Leak{"twoSchemes", "lavf://rtsp://u:hunter22@h/", "login u:hunter22", "hunter22"},
        Leak{"hostInsidePassword", "rtsp://u:p@ss/word@h/", "Failed to resolve hostname ss: x",
             " ss:"},
        Leak{"atSignInQuery", "rtsp://u:hunter22@h/?x=a@b", "login hunter22", "hunter22"},
        Leak{"quoteInUnknownPassword", nullptr, "Opening 'rtsp://u:hun'ter2@h/l'", "ter2"},
        Leak{"anglesInUnknownPassword", nullptr, "rtsp://u:a<b>secret@h/", "secret"}));

INSTANTIATE_TEST_SUITE_P(
    Rewritten, AddressRedactionLeak,
    testing::Values(
        Leak{"escapedQuote", "rtsp://u:hun\"ter22@h/", "url=\"rtsp://u:hun\\\"ter22@h/\"", "ter22"},
        Leak{"escapedBackslash", "rtsp://u:pa\"ss\\w@h/", "{\"url\":\"pa\\\"ss\\\\w\"}", "ss\\\\w"},
        Leak{"nonAsciiPassword", "rtsp://u:pässwort@h/", "p\\u00e4sswort p%C3%A4sswort pässwort",
             "sswort"},
        Leak{"mixedCaseEscapes", "rtsp://u:p%4Ass%2fw@h/", "p%4ass%2Fw", "ss%2F"},
        Leak{"colonAndAtSignInPassword", "rtsp://u:p@ss:w@h/", "p%40ss:w p@ss%3Aw", "ss"},
        Leak{"doublyEscapedPassword", "rtsp://u:p%2540ss@h/", "p@ss p%40ss p%2540ss", "ss"},
        Leak{"spaceInPassword", "rtsp://u:pa ss@h/l", "Opening rtsp://u:pa ss@h/l failed", "ss@"},
        Leak{"lineBreakInPassword", "rtsp://u:hun\nter22@h/", "\"ter22@h/\"", "ter22"},
        Leak{"base64WithoutPadding", "rtsp://uu:hunter22@h/", "dXU6aHVudGVyMjI (no padding)",
             "dXU6"},
        Leak{"scopedHost", "rtsp://u:hunter22@[fe80::1%25eth0]/x",
             "at rtsp://u:hunter22@[fe80::1%25eth0]/x", "fe80"},
        Leak{"digestResponse", nullptr, "response=\"5f4dcc3b5aa765d61d8327deb882cf99\"", "5f4d"}));

INSTANTIATE_TEST_SUITE_P(
    OutsideTheUserInfo, AddressRedactionLeak,
    testing::Values(
        Leak{"shortParameterName", "rtsp://h/l?u=a&p=hunter22", "Playing: l?u=a&p=hunter22",
             "hunter22"},
        Leak{"colonInQuery", "rtsp://h/l?a:hunter22", "GET /l?a:hunter22", "hunter22"},
        Leak{"parameterBeforeComma", "rtsp://h/l?password=hunter22,x=1", "password=hunter22 ok",
             "hunter22"},
        Leak{"parameterBeforeSemicolon", "rtsp://h/l;password=hunter22;x=1", "password=hunter22 ok",
             "hunter22"},
        Leak{"userNameOnly", "rtsp://tokentoken@h/", "the token is tokentoken", "tokentoken"},
        Leak{"passwordEqualToUserName", "rtsp://admin:admin@h/", "user admin rejected", "admin"}));

INSTANTIATE_TEST_SUITE_P(ConflictingWithAnotherSearch, AddressRedactionLeak,
                         testing::Values(Leak{"passwordEqualToScheme", "rtsp://u:rtsp@h/",
                                              "Opening rtsp://u:rtsp@h/", "@h"},
                                         Leak{"passwordInsideHeaderName", "rtsp://u:hori@h/",
                                              "Authorization: Basic Zm9vOmJhcg==", "Zm9v"}));

TEST(AddressRedaction, WithholdsAShortPasswordNextToAnyDelimiter) {
    AddressRedaction redaction;
    redaction.protect({QStringLiteral("rtsp://u:12@h/")});
    EXPECT_EQ(redaction.redact(QStringLiteral("12; (12) [12] <12> 12& 12_x ?12 12, frame 1234")),
              QStringLiteral("[withheld]; ([withheld]) [[withheld]] <[withheld]> [withheld]& "
                             "[withheld]_x ?[withheld] [withheld], frame 1234"));
}

TEST(AddressRedaction, AddressWithVeryManyDelimitersNeedsLittleMemory) {
    // If every delimiter added what precedes it, this address would need tens of gigabytes.
    AddressRedaction redaction;
    redaction.protect({u"rtsp://user:s3cret@"_s + u"a@"_s.repeated(200'000) + u"p4ssword@host/"_s});
    EXPECT_EQ(redaction.redact(u"the password is s3cret, or p4ssword"_s),
              u"the password is [withheld], or [withheld]"_s);
}

TEST(AddressRedaction, SearchesTextsThatAreNotValidUnicode) {
    QString text = QStringLiteral(" rtsp://u:hunter22@h/ Authorization: Basic Zm9vOmJhcg==");
    text.prepend(QChar(0xD800));
    const QString result = redact(text);
    EXPECT_FALSE(result.contains(QLatin1String("hunter22"))) << qPrintable(result);
    EXPECT_FALSE(result.contains(QLatin1String("Zm9v"))) << qPrintable(result);
}

} // namespace
} // namespace lumvik
