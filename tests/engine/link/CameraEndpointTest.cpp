#include "engine/link/CameraEndpoint.h"

#include <gtest/gtest.h>

using namespace lumvik;

TEST(CameraEndpointTest, AddressIsSplitIntoItsParts) {
    const struct {
        const char *address;
        const char *host;
        int port;
        const char *uri;
        const char *user;     ///< Null if the address has no user information.
        const char *password; ///< The same.
    } cases[] = {
        {"rtsp://camera", "camera", 554, "rtsp://camera", nullptr, nullptr},
        {"rtsp://camera/", "camera", 554, "rtsp://camera/", nullptr, nullptr},
        {"RTSP://Camera:8554/Live?a=b", "camera", 8554, "rtsp://Camera:8554/Live?a=b", nullptr,
         nullptr},
        {"rtsp://u:p@camera/live", "camera", 554, "rtsp://camera/live", "u", "p"},
        {"rtsp://u@camera/live", "camera", 554, "rtsp://camera/live", "u", ""},
        {"rtsp://u:p@ss@camera/live", "camera", 554, "rtsp://camera/live", "u", "p@ss"},
        {"rtsp://a%3Ab:%40%2F%C3%A9@camera", "camera", 554, "rtsp://camera", "a:b", "@/\xC3\xA9"},
        {"rtsp://u:a:b@camera", "camera", 554, "rtsp://camera", "u", "a:b"},
        {"rtsp://u:p@[fe80::1]:99/x", "fe80::1", 99, "rtsp://[fe80::1]:99/x", "u", "p"},
        {"rtsp://camera/a@b", "camera", 554, "rtsp://camera/a@b", nullptr, nullptr},
        {" rtsp://camera/x ", "camera", 554, "rtsp://camera/x", nullptr, nullptr},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.address);
        const auto endpoint = cameraEndpoint(QString::fromUtf8(each.address));
        ASSERT_TRUE(endpoint);
        EXPECT_EQ(endpoint->host, QString::fromUtf8(each.host));
        EXPECT_EQ(endpoint->port, each.port);
        EXPECT_EQ(endpoint->uri, each.uri);
        ASSERT_EQ(endpoint->credentials.has_value(), each.user != nullptr);
        if (each.user != nullptr) {
            EXPECT_EQ(endpoint->credentials->user, each.user);
            EXPECT_EQ(endpoint->credentials->password, each.password);
        }
    }
}

TEST(CameraEndpointTest, EverythingElseIsRefused) {
    for (const char *address :
         {"", "rtsp://", "rtsp:///path", "rtsp://:554/", "rtsp://u:p@", "camera", "http://camera/",
          "file:///etc/passwd", "av://lavfi:testsrc", "edl://%5%abcde", "rtsp://camera:0/",
          "rtsp://camera:65536/", "rtsp://camera:x/", "rtsp://cam era/", "rtsp://camera/a\r\nb",
          "rtsp://camera/\x01", "rtsps://camera/", "rtsp:camera"}) {
        EXPECT_FALSE(cameraEndpoint(QString::fromUtf8(address))) << address;
    }
}
