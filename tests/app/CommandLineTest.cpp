#include "app/CommandLine.h"

#include "fakes/Named.h"

#include <gtest/gtest.h>

namespace lumvik {
namespace {

using Action = LaunchRequest::Action;

tl::expected<Action, CommandLineExit> parse(const QStringList &arguments) {
    return parseCommandLine(QStringList{QStringLiteral("lumvik")} + arguments,
                            QStringLiteral("1.2.3"));
}

TEST(CommandLineTest, WithoutOptionsTheWindowIsActivated) {
    EXPECT_EQ(parse({}), Action::activate);
}

TEST(CommandLineTest, ActionsAreSelectedByOptions) {
    EXPECT_EQ(parse({QStringLiteral("--camera-addresses")}), Action::showCameraAddresses);
    EXPECT_EQ(parse({QStringLiteral("--check-for-updates")}), Action::checkForUpdates);
    EXPECT_EQ(parse({QStringLiteral("--at-login")}), Action::startAtLogin);
}

TEST(CommandLineTest, HelpNamesEveryOption) {
    for (const char *option : {"--help", "-h"}) {
        const auto parsed = parse({QString::fromLatin1(option)});
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().status, 0);
        for (const char *named :
             {"--camera-addresses", "--check-for-updates", "--at-login", "--help", "--version"})
            EXPECT_TRUE(parsed.error().text.contains(QLatin1String(named))) << named;
    }
}

TEST(CommandLineTest, VersionOptionPrintsTheVersion) {
    for (const char *option : {"--version", "-v"}) {
        const auto parsed = parse({QString::fromLatin1(option)});
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().status, 0);
        EXPECT_EQ(parsed.error().text, QStringLiteral("Lumvik 1.2.3\n"));
    }
}

using NamedText = test::Named<const char *>;

class WrongCommandLineTest : public testing::TestWithParam<NamedText> {};

TEST_P(WrongCommandLineTest, IsRefusedWithoutQuotingItsArguments) {
    const auto parsed = parse({QString::fromLatin1(GetParam().value)});
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().status, 2);
    EXPECT_TRUE(parsed.error().text.contains(QStringLiteral("Usage:")));
    EXPECT_FALSE(parsed.error().text.contains(QStringLiteral("secret")));
}

INSTANTIATE_TEST_SUITE_P(
    All, WrongCommandLineTest,
    testing::Values(NamedText{"rtsp://user:secret@camera/", "Address"},
                    NamedText{"--secret", "UnknownLongOption"}, NamedText{"-s", "UnknownOption"},
                    NamedText{"--camera-addresses=secret", "ValueForAnAction"},
                    NamedText{"--url=rtsp://secret", "UnknownOptionWithAddress"}),
    test::nameOfParameter);

} // namespace
} // namespace lumvik
