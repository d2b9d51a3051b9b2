#pragma once

#include <QString>

#include "numbrook/core.h"
#include "numbrook/shuffle.h"
#include "numbrook/window_ops.h"

namespace numbrook {

// How a handler run ended. The window ignores it (the user has seen the
// message already); tests read it.
enum class Outcome {
    Cancelled,    // a file dialog was cancelled: nothing written, nothing shown
    Completed,    // the file was written and the completion message shown
    ReachedZero,  // a decreasing run stopped at zero; the file holds what came before
    Checked,      // the start value was accepted (check display updated)
    Rejected,     // the start value holds a character the mode does not allow
    Refused,      // the settings cannot be run (nothing written)
    Failed,       // a file could not be read or written (nothing written)
};

// The handlers of the generator's window events. Each reads the controls
// through the window operations at the moment it runs, hands the settings to
// the core and shows the message the core's result calls for. One instance
// lives as long as the window; it keeps only the application title text and
// the shuffle's seed counter between events.
class Handlers {
public:
    explicit Handlers(WindowOps& window, MillisecondClock clock = MillisecondsSinceStart);

    void setApplicationTitle(const QString& title) { applicationTitle_ = title; }
    const QString& applicationTitle() const { return applicationTitle_; }

    // Click of "生成输出TXT文件".
    Outcome GenerateBatch();
    // Click of "TXT文件批量计算".
    Outcome CompleteTextFile();
    // Every change of the start value box.
    Outcome CheckStartValue();
    // Clicks of the mode radio buttons: only the start box's input filter changes.
    void ImeiModeClicked();
    void MeidModeClicked();

private:
    Mode currentMode() const;
    Outcome show(const RunResult& result);

    WindowOps& window_;
    ShuffleRng rng_;
    QString applicationTitle_;
};

}  // namespace numbrook
