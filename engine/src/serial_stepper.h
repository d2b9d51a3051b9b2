#pragma once

#include <cstdint>
#include <string>

namespace numbrook::detail {

// Steps a serial again and again, each time from the previous result, giving
// exactly what StepSerial gives. A serial made only of digits of its radix
// is stepped in place, digit by digit from the right, which is what long
// runs need; anything else goes through StepSerial.
class SerialStepper {
public:
    SerialStepper(std::string start, int radix, std::int32_t step);

    const std::string& body() const { return body_; }
    // Moves to the next body; false (and the body unchanged) when it would
    // fall below zero.
    bool advance() {
        if (smallDecimalStep_) {
            // Most steps of a long decimal run change only the last digit.
            const int last = body_.back() - '0' + step_;
            if (last < 10) {
                body_.back() = static_cast<char>('0' + last);
                keptBefore_ = body_.size() - 1;
                return true;
            }
        }
        return advanceFully();
    }
    // How many more steps would change only the last digit: in a decimal
    // run of small steps up, most of the next few. 0 otherwise.
    int lastDigitRoom() const { return smallDecimalStep_ ? ('9' - body_.back()) / step_ : 0; }
    // Takes `steps` such steps at once (at most lastDigitRoom()).
    void advanceLastDigit(int steps) {
        body_.back() = static_cast<char>(body_.back() + steps * step_);
        keptBefore_ = body_.size() - 1;
    }
    // After an in-place step that kept the width, the lowest position whose
    // digit may have changed; the body's length otherwise.
    std::size_t keptBefore() const { return keptBefore_; }
    bool steppedInPlace() const { return inPlace_; }

private:
    bool qualifies() const;
    bool advanceFully();
    void classify() {
        inPlace_ = qualifies();
        smallDecimalStep_ = inPlace_ && radix_ == 10 && step_ > 0 && step_ < 10;
    }
    bool addInPlace();

    std::string body_;
    int radix_;
    std::int32_t step_;
    bool inPlace_ = false;
    bool smallDecimalStep_ = false;
    std::size_t keptBefore_ = 0;
};

}  // namespace numbrook::detail
