// What a camera says to the link. The first byte is the size of the pieces in which it arrives.
#include "engine/link/LinkDialogue.h"
#include "fuzz/Fuzzing.h"

using namespace lumvik;

namespace {

const QByteArray base = "rtsp://127.0.0.1:4000/token";

QByteArray request(const char *method, int number, const QByteArray &uri) {
    return QByteArray(method) + ' ' + uri + " RTSP/1.0\r\nCSeq: " + QByteArray::number(number) +
           "\r\nTransport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n\r\n";
}

struct Conversation {
    QByteArray toEngine;
    QByteArray toCamera;
};

/// Feeds `fromCamera` to a link whose engine has asked for everything.
Conversation conducted(QByteArrayView fromCamera, qsizetype pieceSize) {
    LinkDialogue dialogue(*cameraEndpoint(QStringLiteral("rtsp://user:geheim7@camera/live")), base,
                          [] { return QByteArray("nonce"); });
    Conversation said;
    int number = 0;
    for (const char *method : {"OPTIONS", "DESCRIBE", "SETUP", "PLAY"})
        said.toCamera += dialogue.takeFromEngine(request(method, ++number, base)).toCamera;
    while (!fromCamera.isEmpty()) {
        const qsizetype size = std::min(pieceSize, fromCamera.size());
        const LinkDialogue::Output output = dialogue.takeFromCamera(fromCamera.first(size));
        said.toEngine += output.bytesToEngine();
        said.toCamera += output.toCamera;
        if (output.mustClose || output.reconnectToPort)
            break;
        fromCamera = fromCamera.sliced(size);
    }
    (void)dialogue.takeTeardown();
    return said;
}

} // namespace

int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    QByteArrayView input = test::bytesOf(data, size);
    const qsizetype pieceSize = test::takeByte(input) + 1;
    const Conversation whole = conducted(input, std::max<qsizetype>(input.size(), 1));
    const Conversation pieces = conducted(input, pieceSize);
    test::require(whole.toEngine == pieces.toEngine, "Pieces make no difference for the engine.");
    test::require(whole.toCamera == pieces.toCamera, "Pieces make no difference for the camera.");
    if (!input.toByteArray().contains("geheim7"))
        test::require(!whole.toEngine.contains("geheim7"), "The engine sees no password.");
    return 0;
}
