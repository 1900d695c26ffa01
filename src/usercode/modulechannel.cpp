#include "usercode/modulechannel.h"

#include "usercode/modulewire.h"

namespace crv415 {

FrameRead ReceiveFrame(int channel, QByteArray &body, qint64 timeoutMilliseconds,
                       const std::function<void()> &idle) {
    QElapsedTimer clock;
    clock.start();
    quint32 length = 0;
    const FrameRead head = ReadExactly(channel, reinterpret_cast<char *>(&length), sizeof length,
                                       timeoutMilliseconds, idle, clock);
    if (head != FrameRead::Read) {
        return head;
    }
    if (length > kLongestFrame) {
        return FrameRead::NotOurs;
    }
    body.resize(static_cast<qsizetype>(length));
    return ReadExactly(channel, body.data(), length, timeoutMilliseconds, idle, clock);
}

} // namespace crv415
