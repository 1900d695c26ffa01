/*
 * Lets assistive programs read and set a slider in the numbers its label shows. ReadSliderAs hangs
 * a small child object on the slider; the factory recognises the slider by that child and makes
 * the interface for it. The interface looks the child up again at each query, so it follows later
 * changes of the label's text and of the range.
 */
#include "ui/slideraccessible.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QSlider>

#include <cmath>

namespace crv415 {

namespace {

const QString kReadingName = QStringLiteral("crv415SliderReading");

// Held by the slider as its child, so that it lives exactly as long.
class SliderReading : public QObject {
public:
    SliderReading(QSlider *slider, QLabel *label) : QObject(slider), label(label) {
        setObjectName(kReadingName);
    }

    // Becomes null when the label is destroyed first; readers then fall back to the slider's own
    // value.
    QPointer<QLabel> label;
    ShownRange range;
};

SliderReading *ReadingOf(const QObject *slider) {
    // Found by name because the class has no Q_OBJECT, which findChild would need to search by
    // type.
    return slider ? dynamic_cast<SliderReading *>(
                        slider->findChild<QObject *>(kReadingName, Qt::FindDirectChildrenOnly))
                  : nullptr;
}

QAccessibleInterface *Factory(const QString &className, QObject *object) {
    if (className == QLatin1String("QSlider") && ReadingOf(object)) {
        return new SliderAccessible(static_cast<QSlider *>(object));
    }
    // Null leaves the object to Qt's other factories, so sliders without a reading keep the
    // standard interface.
    return nullptr;
}

} // namespace

void ReadSliderAs(QSlider *slider, QLabel *label) {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
    label->setBuddy(slider);
    // Qt keeps the first interface it makes for an object, so this must come before anything asks
    // for the slider's.
    new SliderReading(slider, label);
}

void SetShownRange(QSlider *slider, ShownRange range) {
    if (SliderReading *reading = ReadingOf(slider)) {
        reading->range = std::move(range);
    }
}

SliderAccessible::SliderAccessible(QSlider *slider)
    : QAccessibleWidget(slider, QAccessible::Slider) {}

QSlider *SliderAccessible::Slider() const {
    return static_cast<QSlider *>(widget());
}

void *SliderAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        // The cast picks the second base's address, which a plain this passed as void pointer
        // would miss.
        return static_cast<QAccessibleValueInterface *>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString SliderAccessible::text(QAccessible::Text kind) const {
    const SliderReading *reading = ReadingOf(Slider());
    if (kind == QAccessible::Value && reading && reading->label) {
        return reading->label->text();
    }
    return QAccessibleWidget::text(kind);
}

std::pair<double, double> SliderAccessible::Range() const {
    const SliderReading *reading = ReadingOf(Slider());
    if (reading && reading->range) {
        return reading->range();
    }
    return {Slider()->minimum(), Slider()->maximum()};
}

QVariant SliderAccessible::currentValue() const {
    const SliderReading *reading = ReadingOf(Slider());
    bool ok = false;
    // Parsed in the default locale; a text that is not purely a number, such as "50 px", gives the
    // slider's position instead.
    const double shown =
        reading && reading->label ? QLocale().toDouble(reading->label->text(), &ok) : 0.0;
    return ok ? shown : static_cast<double>(Slider()->value());
}

// The position whose value is nearest, along the range as the label spans it.
void SliderAccessible::setCurrentValue(const QVariant &value) {
    const auto [low, high] = Range();
    const QSlider *slider = Slider();
    const double span = slider->maximum() - slider->minimum();
    // With a range of 0..1 on a slider of 0..100, 0.5 gives share 0.5 and position 50. An empty
    // range gives the minimum.
    const double share = high > low ? (value.toDouble() - low) / (high - low) : 0.0;
    Slider()->setValue(slider->minimum() + static_cast<int>(std::lround(share * span)));
}

QVariant SliderAccessible::maximumValue() const {
    return Range().second;
}

QVariant SliderAccessible::minimumValue() const {
    return Range().first;
}

QVariant SliderAccessible::minimumStepSize() const {
    const auto [low, high] = Range();
    const int steps = Slider()->maximum() - Slider()->minimum();
    // A range of 0..1 over 100 positions gives 0.01.
    return steps > 0 ? (high - low) / steps : 0.0;
}

} // namespace crv415
