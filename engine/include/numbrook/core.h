#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "numbrook/check_digit.h"
#include "numbrook/shuffle.h"

class QFile;
class QIODevice;

namespace numbrook {

// The settings of a generation run as the generator's boxes hold them: texts
// in the Chinese code page, and the state of the radio buttons and the check
// box. The defaults are the window's initial contents.
struct GenerateTexts {
    std::string start;
    std::string count = "1";
    std::string step = "1";
    std::string copies = "1";
    std::string columns = "1";
    bool increasing = true;
    bool shuffle = false;
    Mode mode = Mode::Imei;
};

// The same settings as the run uses them.
struct GenerateSettings {
    std::string start;
    Mode mode = Mode::Imei;
    std::int32_t count = 1;    // 0 or less writes an empty file
    std::int32_t step = 1;     // signed: a decreasing run steps down
    std::int32_t copies = 1;   // at least 1
    std::int32_t columns = 1;  // at least 1
    bool shuffle = false;
};

// Reads the texts the way the window reads its boxes (full-width digits,
// leading blanks, saturation at the 32-bit limits; copies and columns below
// one count as one). The start body is taken as it stands.
[[nodiscard]] GenerateSettings readGenerateSettings(const GenerateTexts& texts);

// The 0-based position of the first byte of `body` that the start box does
// not accept in `mode` (decimal digits; digits and upper-case A to F), or
// nothing when every byte is accepted.
[[nodiscard]] std::optional<std::size_t> findRejectedCharacter(std::string_view body, Mode mode);

// Called now and then during long runs with the work done so far, out of
// `total` (both in the same unit).
using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Where a run writes. A file is written to a temporary file beside it and
// renamed over it only once every write succeeded, so a failed run leaves the
// earlier file as it was. A device (standard output, a pipe) that is already
// open is written directly.
class OutputTarget {
public:
    [[nodiscard]] static OutputTarget file(const QString& path);
    // `name` names the device in messages.
    [[nodiscard]] static OutputTarget device(QIODevice& device, const QString& name);

    // Sees every byte in the order it is written, for a digest computed on
    // the way. Bytes of a run that fails are seen too; the caller discards.
    void observeBytes(std::function<void(std::string_view)> observer) {
        observer_ = std::move(observer);
    }

    const QString& name() const { return name_; }
    const QString& path() const { return path_; }
    QIODevice* device() const { return device_; }
    const std::function<void(std::string_view)>& observer() const { return observer_; }

private:
    OutputTarget(QString path, QString name, QIODevice* device)
        : path_(std::move(path)), name_(std::move(name)), device_(device) {}
    QString path_;
    QString name_;
    QIODevice* device_ = nullptr;
    std::function<void(std::string_view)> observer_;
};

enum class Operation { Generation, Completion };

enum class RunStatus {
    Completed,          // every item written
    ReachedZero,        // a decreasing run stopped at zero; the file holds what came before
    TooLargeToShuffle,  // the shuffled list cannot fit in memory; nothing written
    OutOfMemory,        // the shuffled list ran out of memory while being built; nothing written
    ReadFailed,         // the input could not be read; nothing written
    WriteFailed,        // the output could not be written; the earlier file is kept
};

struct [[nodiscard]] RunResult {
    Operation operation = Operation::Generation;
    RunStatus status = RunStatus::Completed;
    std::uint64_t written = 0;      // items written (generation)
    std::uint64_t itemsNeeded = 0;  // items a refused shuffle would have held
    QString file;                   // the file a failure concerns, as shown to the user
    QString reason;                 // the system's reason for a read or write failure

    bool succeeded() const {
        return status == RunStatus::Completed || status == RunStatus::ReachedZero;
    }
};

// What a run reads: a file by its path, or an already open device.
class InputSource {
public:
    [[nodiscard]] static InputSource file(const QString& path);
    [[nodiscard]] static InputSource device(QIODevice& device, const QString& name);
    InputSource(InputSource&&) noexcept;
    InputSource& operator=(InputSource&&) noexcept;
    ~InputSource();

    // Opens a file input (a device is open already). On failure, the result
    // to report; the window asks for its output only once the input opened.
    [[nodiscard]] std::optional<RunResult> open();
    // Closes a file input once it has been read. Windows does not let a file
    // that is still open be replaced, and the output may replace the input.
    void close();

    const QString& name() const { return name_; }
    QIODevice* device() const { return device_; }

private:
    InputSource(std::unique_ptr<QFile> file, QString name, QIODevice* device);
    std::unique_ptr<QFile> file_;
    QString name_;
    QIODevice* device_ = nullptr;
};

// Writes the list the settings describe. `rng` is the shuffle's random
// source; its seed counter goes on from one run to the next.
[[nodiscard]] RunResult generate(const GenerateSettings& settings, OutputTarget& output,
                                 ShuffleRng& rng, const Progress& progress = {});

// Writes every line of the input with its check character.
[[nodiscard]] RunResult complete(InputSource& input, OutputTarget& output, Mode mode,
                                 const Progress& progress = {});

enum class MessageIcon { Information, Exclamation, Error };

struct UserMessage {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::Information;
};

// The message the generator's window shows for a result. Generation
// messages carry the application title; completion messages their own.
[[nodiscard]] UserMessage messageFor(const RunResult& result, const QString& applicationTitle);

// The warning for a start body holding a character the mode does not accept.
[[nodiscard]] UserMessage rejectedStartMessage(Mode mode, const QString& applicationTitle);

}  // namespace numbrook
