/*
 * Connects the generator window's events to the core. Each handler reads the controls through
 * WindowOps at the moment it runs and passes their raw texts to the core. It then runs generate or
 * complete, and show displays the message for the resulting RunResult and maps it to an Outcome.
 * Between events the object keeps only the shuffle generator, seeded from the clock given to the
 * constructor, and the title used in messages.
 */
#include "numbrook/handlers.h"

#include "numbrook/check_digit.h"

namespace numbrook {

Handlers::Handlers(WindowOps& window, MillisecondClock clock)
    : window_(window), rng_(std::move(clock)) {}

// Only the IMEI radio is read, so any state in which it is not selected counts as MEID.
Mode Handlers::currentMode() const {
    return window_.isChecked(control::kImeiRadio) ? Mode::Imei : Mode::Meid;
}

// The message is shown for every status before it is mapped. TooLargeToShuffle and OutOfMemory
// mean nothing was run, and read and write failures fall through to Failed.
Outcome Handlers::show(const RunResult& result) {
    const UserMessage message = messageFor(result, applicationTitle_);
    window_.showMessage(message.text, message.title, message.icon);
    switch (result.status) {
        case RunStatus::Completed:
            return Outcome::Completed;
        case RunStatus::ReachedZero:
            return Outcome::ReachedZero;
        case RunStatus::TooLargeToShuffle:
        case RunStatus::OutOfMemory:
            return Outcome::Refused;
        case RunStatus::ReadFailed:
        case RunStatus::WriteFailed:
            break;
    }
    return Outcome::Failed;
}

void Handlers::ImeiModeClicked() {
    window_.setStartInputMode(InputMode::Integer);
}
void Handlers::MeidModeClicked() {
    window_.setStartInputMode(InputMode::AnyCharacter);
}

Outcome Handlers::CheckStartValue() {
    const std::string value = window_.editText(control::kStartBox);
    const Mode mode = currentMode();
    // A rejected value leaves the check display as it was; only the warning is shown.
    if (findRejectedCharacter(value, mode)) {
        const UserMessage message = rejectedStartMessage(mode, applicationTitle_);
        window_.showMessage(message.text, message.title, message.icon);
        return Outcome::Rejected;
    }
    window_.setCheckDisplay(ComputeCheckDigit(window_.editText(control::kStartBox), mode));
    return Outcome::Checked;
}

Outcome Handlers::GenerateBatch() {
    // One dialog serves both uses, so its kind is set before each showDialog.
    window_.setDialogKind(DialogKind::Save);
    // A cancel returns before any control is read, so nothing is written and no message appears.
    if (!window_.showDialog()) return Outcome::Cancelled;
    OutputTarget output = OutputTarget::file(window_.dialogFileName());

    GenerateTexts texts;
    texts.count = window_.editText(control::kCountBox);
    texts.start = window_.editText(control::kStartBox);
    texts.mode = currentMode();
    texts.copies = window_.editText(control::kCopiesBox);
    texts.step = window_.editText(control::kStepBox);
    texts.increasing = window_.isChecked(control::kIncreaseRadio);
    texts.columns = window_.editText(control::kColumnsBox);
    texts.shuffle = window_.isChecked(control::kShuffleCheck);

    return show(generate(
        readGenerateSettings(texts), output, rng_,
        [this](std::uint64_t done, std::uint64_t total) { window_.reportProgress(done, total); }));
}

Outcome Handlers::CompleteTextFile() {
    window_.setDialogKind(DialogKind::Open);
    if (!window_.showDialog()) return Outcome::Cancelled;
    InputSource input = InputSource::file(window_.dialogFileName());
    // An unreadable input is reported before the user is asked for the output.
    if (auto failure = input.open()) return show(*failure);

    window_.setDialogKind(DialogKind::Save);
    if (!window_.showDialog()) return Outcome::Cancelled;
    OutputTarget output = OutputTarget::file(window_.dialogFileName());
    return show(complete(
        input, output, currentMode(),
        [this](std::uint64_t done, std::uint64_t total) { window_.reportProgress(done, total); }));
}

}  // namespace numbrook
