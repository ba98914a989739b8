#include "platform/AddressRedaction.h"

#include <gtest/gtest.h>

namespace lumvik {
namespace {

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

TEST(AddressRedaction, RemovesAKnownPasswordInEveryForm) {
    AddressRedaction redaction;
    redaction.protect({QStringLiteral("rtsp://admin:p%40ss%3Aw%2frd@10.0.0.2/live")});
    for (const auto *form : {"p%40ss%3Aw%2frd", "p%40ss%3Aw%2Frd", "p%40ss%3aw%2frd", "p@ss:w/rd",
                             "YWRtaW46cEBzczp3L3Jk"}) {
        const QString result =
            redaction.redact(QStringLiteral("before %1 after").arg(QLatin1String(form)));
        EXPECT_EQ(result, QStringLiteral("before [withheld] after")) << form;
    }
}

TEST(AddressRedaction, KnowsPasswordsThatHoldDelimiters) {
    AddressRedaction redaction;
    redaction.protect({QStringLiteral("rtsp://admin:pa@ss/wo#rd?x@10.0.0.2/live")});
    EXPECT_EQ(redaction.redact(QStringLiteral("login pa@ss/wo#rd?x rejected")),
              QStringLiteral("login [withheld] rejected"));
}

TEST(AddressRedaction, KnowsPasswordsInTheQuery) {
    AddressRedaction redaction;
    redaction.protect(
        {QStringLiteral("rtsp://10.0.0.2/live?user=admin&password=hunter22&channel=1")});
    EXPECT_EQ(redaction.redact(QStringLiteral("GET /live?password=hunter22")),
              QStringLiteral("GET /live?password=[withheld]"));
}

TEST(AddressRedaction, KnowsPasswordsInThePath) {
    AddressRedaction redaction;
    redaction.protect(
        {QStringLiteral("rtsp://10.0.0.2/user=admin_password=tlJw8k_channel=1_stream=0")});
    EXPECT_FALSE(redaction.redact(QStringLiteral("SETUP /user=admin_password=tlJw8k_channel=1"))
                     .contains(QLatin1String("tlJw8k")));
}

TEST(AddressRedaction, ReplacesAShortPasswordOnlyWhereItStandsAlone) {
    AddressRedaction redaction;
    redaction.protect({QStringLiteral("rtsp://admin:12@10.0.0.2/live")});
    EXPECT_EQ(redaction.redact(QStringLiteral("frame 1234 of 12 with pass='12'")),
              QStringLiteral("frame 1234 of [withheld] with pass='[withheld]'"));
}

TEST(AddressRedaction, ReplacesTheLongerOfTwoNestedPasswordsWhole) {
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

TEST(AddressRedaction, TakesTextsThatAreNoAddresses) {
    AddressRedaction redaction;
    redaction.protect({QString(), QStringLiteral("@"), QStringLiteral("://@"),
                       QStringLiteral("rtsp://host/path"), QStringLiteral("nonsense")});
    EXPECT_EQ(redaction.redact(QStringLiteral("nothing to hide here: @ a")),
              QStringLiteral("nothing to hide here: @ a"));
}

} // namespace
} // namespace lumvik
