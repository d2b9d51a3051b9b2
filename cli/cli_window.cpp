/*
 * Keeps a window's control state for the command line. Edit texts, check states and dialog answers
 * sit in maps keyed by control name, set beforehand and read back by the shared code. A dialog
 * succeeds only when an answer was set for its kind, messages are kept as text, and progress goes
 * to standard error in whole percents.
 */
#include "cli_window.h"

#include <cstdio>

#include "numbrook/code_page.h"

namespace numbrook::cli {

// Count, step, copies and columns start at 1, start is empty, IMEI and increasing are chosen and
// shuffle is off.
CliWindow::CliWindow() {
    // The main window's initial contents.
    for (auto name :
         {control::kCountBox, control::kStepBox, control::kCopiesBox, control::kColumnsBox}) {
        setEditText(name, QStringLiteral("1"));
    }
    setEditText(control::kStartBox, QString());
    setChecked(control::kImeiRadio, true);
    setChecked(control::kMeidRadio, false);
    setChecked(control::kIncreaseRadio, true);
    setChecked(control::kDecreaseRadio, false);
    setChecked(control::kShuffleCheck, false);
}

void CliWindow::setEditText(std::string_view controlName, const QString& text) {
    editTexts_[std::string(controlName)] = text;
}

void CliWindow::setChecked(std::string_view controlName, bool checked) {
    checked_[std::string(controlName)] = checked;
}

void CliWindow::setDialogAnswer(DialogKind kind, const QString& path) {
    dialogAnswers_[kind] = path;
}

// An unknown control reads as an empty string; a set text comes back as code-page bytes through
// codepage::fromUnicode.
std::string CliWindow::editText(std::string_view controlName) const {
    const auto it = editTexts_.find(controlName);
    if (it == editTexts_.end()) return {};
    return codepage::fromUnicode(it->second);
}

// An unknown control reads as unchecked.
bool CliWindow::isChecked(std::string_view controlName) const {
    const auto it = checked_.find(controlName);
    return it != checked_.end() && it->second;
}

// Without an answer for the current dialogKind_ it returns false and leaves dialogFileName_ as it
// was.
bool CliWindow::showDialog() {
    const auto it = dialogAnswers_.find(dialogKind_);
    if (it == dialogAnswers_.end()) return false;
    dialogFileName_ = it->second;
    return true;
}

void CliWindow::showMessage(const QString& text, const QString&, MessageIcon) {
    messages_ << text;
}

// Prints only while progressShown_ is set and total is non-zero, and only when the whole percent
// changes: 1,234,567 done of 10,000,000 gives 123,456,700 / 10,000,000 = 12; done above total is
// clamped to 100.
void CliWindow::reportProgress(std::uint64_t done, std::uint64_t total) {
    if (!progressShown_ || total == 0) return;
    const int percent = static_cast<int>(std::min<std::uint64_t>(100, done * 100 / total));
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    std::fprintf(stderr, "progress: %d%%\n", percent);
    std::fflush(stderr);
}

}  // namespace numbrook::cli
