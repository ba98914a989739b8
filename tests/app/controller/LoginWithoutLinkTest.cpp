// Logins that the user has asked for and that no link sends, such as those by ONVIF.

#include "app/controller/LoginSupervisor.h"
#include "fakes/TemporaryHome.h"

#include <gtest/gtest.h>

namespace lumvik::test {
namespace {

using namespace Qt::StringLiterals;

class LoginWithoutLinkTest : public testing::Test {
  protected:
    static QString url(const QString &password, const QString &path = u"/"_s) {
        return u"rtsp://viewer:%1@192.0.2.7%2"_s.arg(password, path);
    }
    void refuse(const QString &password) {
        supervisor.loginIsSent(url(password));
        supervisor.loginWasAnswered(false);
    }
    [[nodiscard]] double wait(const QString &password) {
        return supervisor.waitBeforeLogin(url(password, u":554/live"_s)).value_or(0);
    }

    TemporaryHome home;
    QDateTime date = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);
    LoginSupervisor supervisor{home.userDefaults(), [this] { return date; }, true};
};

TEST_F(LoginWithoutLinkTest, RefusalHoldsUpTheSamePasswordOnly) {
    EXPECT_EQ(wait(u"wrong"_s), 0);
    refuse(u"wrong"_s);
    EXPECT_NEAR(wait(u"wrong"_s), 60, 1);
    EXPECT_TRUE(supervisor.isRefused(url(u"wrong"_s)));
    EXPECT_EQ(wait(u"right"_s), 0);
    refuse(u"wrong"_s);
    EXPECT_NEAR(wait(u"wrong"_s), 35 * 60, 1) << "two in half an hour";
}

TEST_F(LoginWithoutLinkTest, EveryLoginWithoutAnAnswerCounts) {
    for (int i = 1; i <= 3; ++i) {
        supervisor.loginIsSent(url(u"dropped"_s)); // the camera closes the connection
        EXPECT_EQ(supervisor.refusalsInARow(url(u"dropped"_s)), i);
    }
    EXPECT_TRUE(supervisor.mayLock(url(u"dropped"_s)));
}

TEST_F(LoginWithoutLinkTest, LoginWithoutAnAnswerHoldsUpThePassword) {
    supervisor.loginIsSent(url(u"wrong"_s));
    EXPECT_EQ(supervisor.refusalsInARow(url(u"wrong"_s)), 1);
    EXPECT_NEAR(wait(u"wrong"_s), 60, 1);
    EXPECT_FALSE(supervisor.isRefused(url(u"wrong"_s)));
    supervisor.loginWasAnswered(true);
    EXPECT_EQ(wait(u"wrong"_s), 0);
}

TEST_F(LoginWithoutLinkTest, UserIsWarnedAfterThreeRefusals) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(supervisor.mayLock(url(u"next"_s))) << i;
        refuse(u"wrong-%1"_s.arg(i));
    }
    EXPECT_TRUE(supervisor.mayLock(url(u"next"_s))) << "whatever the password";
    EXPECT_FALSE(supervisor.mayLock(u"rtsp://other:next@192.0.2.7/"_s));
    EXPECT_FALSE(supervisor.mayLock(u"rtsp://192.0.2.7/"_s));
}

TEST_F(LoginWithoutLinkTest, AcceptedLoginEndsTheCount) {
    refuse(u"right"_s); // the account was locked
    for (int i = 0; i < 2; ++i)
        refuse(u"wrong"_s);
    ASSERT_TRUE(supervisor.mayLock(url(u"right"_s)));
    supervisor.loginIsSent(url(u"right"_s));
    supervisor.loginWasAnswered(true);
    EXPECT_FALSE(supervisor.mayLock(url(u"right"_s)));
    EXPECT_EQ(wait(u"right"_s), 0);
}

TEST_F(LoginWithoutLinkTest, AcceptedLoginDoesNotFreeAWrongPasswordOfTheList) {
    ASSERT_EQ(wait(u"listed"_s), 0);
    for (int i = 0; i < 2; ++i)
        refuse(u"listed"_s);
    supervisor.loginIsSent(url(u"typed"_s));
    supervisor.loginWasAnswered(true);
    EXPECT_NEAR(wait(u"listed"_s), 35 * 60, 1);
}

TEST_F(LoginWithoutLinkTest, SurvivesARestart) {
    refuse(u"wrong"_s);
    LoginSupervisor restarted(
        home.userDefaults(), [this] { return date; }, true);
    EXPECT_TRUE(restarted.waitBeforeLogin(url(u"wrong"_s)));
}

TEST_F(LoginWithoutLinkTest, AnswerWithoutALoginIsIgnored) {
    supervisor.loginWasAnswered(false);
    supervisor.loginIsSent(u"not an address"_s);
    supervisor.loginWasAnswered(false);
    EXPECT_EQ(wait(u"any"_s), 0);
}

} // namespace
} // namespace lumvik::test
