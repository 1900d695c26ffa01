#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace crv415 {

// Tells, through the event loop, once something can be read from an end of the module's
// channel (modulechannel.h): the start of a frame, or the other end closed. On Linux the
// event loop watches the socket (QSocketNotifier); on Windows, whose event loop cannot watch a
// named pipe, the pipe is looked at every few milliseconds. The platform's part lives in
// channelwatch_<platform>.cpp.
class ChannelWatch {
public:
    // Off until SetEnabled(true); readable then runs in context's thread, for as long as
    // something can be read and the watch is on.
    ChannelWatch(int channel, QObject *context, std::function<void()> readable);
    ~ChannelWatch();
    ChannelWatch(const ChannelWatch &) = delete;
    ChannelWatch &operator=(const ChannelWatch &) = delete;

    void SetEnabled(bool on);

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

} // namespace crv415
