/*
 * Watches the channel with a QSocketNotifier, which keeps firing while something is left unread.
 */
#include "usercode/channelwatch.h"

#include <QSocketNotifier>

namespace crv415 {

struct ChannelWatch::Watch {
    explicit Watch(int channel) : notifier(channel, QSocketNotifier::Read) {}
    QSocketNotifier notifier;
};

ChannelWatch::ChannelWatch(int channel, QObject *context, std::function<void()> readable)
    : watch_(std::make_unique<Watch>(channel)) {
    // A new notifier starts enabled, so it is turned off before it can report.
    watch_->notifier.setEnabled(false);
    // With context as receiver, the connection ends when context is destroyed.
    QObject::connect(&watch_->notifier, &QSocketNotifier::activated, context,
                     [readable = std::move(readable)] { readable(); });
}

ChannelWatch::~ChannelWatch() = default;

void ChannelWatch::SetEnabled(bool on) {
    watch_->notifier.setEnabled(on);
}

} // namespace crv415
