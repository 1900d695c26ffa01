/*
 * Receives a frame in two reads, its length and then that many bytes of body, with idle running
 * during both waits.
 */
#include "usercode/modulechannel.h"

#include "usercode/modulewire.h"

namespace crv415 {

FrameRead ReceiveFrame(int channel, QByteArray &body, const std::function<void()> &idle) {
    quint32 length = 0;
    const FrameRead head =
        ReadExactly(channel, reinterpret_cast<char *>(&length), sizeof length, idle);
    if (head != FrameRead::Read) {
        return head;
    }
    // Checked before the resize, which would otherwise allocate whatever length arrived.
    if (length > kLongestFrame) {
        return FrameRead::NotOurs;
    }
    body.resize(static_cast<qsizetype>(length));
    return ReadExactly(channel, body.data(), length, idle);
}

} // namespace crv415
