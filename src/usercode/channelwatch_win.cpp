#include "usercode/channelwatch.h"

#include "usercode/modulechannel.h"

#include <QTimer>

namespace crv415 {

namespace {

// As often as a reply is looked for while a call is waited for (WaitForFrame's steps are
// 2 ms); a late reply is drawn within a frame of the screen's.
constexpr int kLookMilliseconds = 5;

} // namespace

struct ChannelWatch::Watch {
    QTimer timer;
};

ChannelWatch::ChannelWatch(int channel, QObject *context, std::function<void()> readable)
    : watch_(std::make_unique<Watch>()) {
    watch_->timer.setInterval(kLookMilliseconds);
    QObject::connect(&watch_->timer, &QTimer::timeout, context,
                     [channel, readable = std::move(readable)] {
                         if (WaitForFrame(channel, 0)) {
                             readable();
                         }
                     });
}

ChannelWatch::~ChannelWatch() = default;

void ChannelWatch::SetEnabled(bool on) {
    if (on) {
        watch_->timer.start();
    } else {
        watch_->timer.stop();
    }
}

} // namespace crv415
