#include "app/controller/EmptyStateText.h"

#include "platform/LumvikLog.h"

#include <gtest/gtest.h>

namespace lumvik {
namespace {

using namespace Qt::StringLiterals;

const QString folder = u"/home/me/.local/share/lumvik"_s;

TEST(EmptyStateText, WithoutAListTheTextOffersTheEditor) {
    for (const auto condition : {CameraListCondition::none, CameraListCondition::loaded}) {
        EXPECT_EQ(emptyStateText(condition, folder),
                  u"No cameras are configured. Use Lumvik → Camera Addresses… to add a camera or "
                  "import a Lumvik camera list.\n"
                  "Use Camera → Find Cameras… to search the network for cameras."_s);
    }
}

TEST(EmptyStateText, ListThatCouldNotBeReadIsReportedWithItsFolder) {
    const QString text = emptyStateText(CameraListCondition::unreadable, folder);
    EXPECT_TRUE(text.contains(u"could not be read"_s));
    EXPECT_TRUE(text.contains(u"“/home/me/.local/share/lumvik”"_s));
    EXPECT_TRUE(text.contains(u"Lumvik → Camera Addresses…"_s));
}

TEST(EmptyStateText, MissingListIsReportedWithItsFolder) {
    const QString text = emptyStateText(CameraListCondition::missing, folder);
    EXPECT_TRUE(text.contains(u"is missing"_s));
    EXPECT_TRUE(text.contains(u"“/home/me/.local/share/lumvik”"_s));
    EXPECT_TRUE(text.contains(u"Lumvik → Camera Addresses…"_s));
}

TEST(EmptyStateText, AddressInTheNameOfTheFolderIsRedacted) {
    for (const auto condition : {CameraListCondition::unreadable, CameraListCondition::missing}) {
        const QString text =
            emptyStateText(condition, u"/data/rtsp://me:opensesame@cam.example/"_s);
        EXPECT_FALSE(text.contains(u"opensesame"_s)) << qPrintable(text);
    }
}

} // namespace
} // namespace lumvik
