#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

#include <functional>
#include <utility>

class QLabel;
class QSlider;

namespace crv415 {

// The ends of the values a slider's label shows, as numbers.
using ShownRange = std::function<std::pair<double, double>()>;

// What a reader hears of a slider: its value as the label beside it shows it ("0.50" where the
// slider's position is 50 of 0..100), between the ends of range (by default the slider's own
// range). The label keeps the text; the slider stays the control.
void ReadSliderAs(QSlider *slider, QLabel *label);
// The ends of what the label of a slider given to ReadSliderAs shows, when they are not the
// slider's own.
void SetShownRange(QSlider *slider, ShownRange range);

// The interface ReadSliderAs gives a slider.
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(QSlider *slider);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    QSlider *Slider() const;
    std::pair<double, double> Range() const;
};

} // namespace crv415
