// Checking whole lists: every number's check character, and numbers that
// occur more often than expected, across all the files of one run.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "numbrook/core.h"
#include "numbrook/list_reader.h"
#include "numbrook/number_check.h"

namespace numbrook {

struct VerifySettings {
    Mode mode = Mode::Imei;
    // The occurrences of a number that are expected; later ones are
    // duplicates. At least 1.
    std::uint32_t copies = 1;
    // Every number is given to the row sink, accepted ones included;
    // otherwise only the numbers with a problem.
    bool everyRow = false;
};

struct VerifyRow {
    std::size_t file = 0;   // index into the run's paths
    std::string_view text;  // the number as it stands; valid during the call
    std::uint64_t line = 0;
    std::uint32_t field = 0;
    NumberVerdict number;
    // Duplicate: where the number occurred first.
    std::size_t firstFile = 0;
    std::uint64_t firstLine = 0;
};

struct VerifyOutput {
    // Called in the order of the input, on the calling thread.
    std::function<void(const VerifyRow&)> row;
    // A file that cannot be opened or read, after the rows read from it.
    std::function<void(const ListReadError&)> readError;
};

enum class VerifyStatus {
    Completed,    // every file read (some may have failed: see readErrors)
    OutOfMemory,  // the duplicate table could not grow; the run stopped there
};

struct [[nodiscard]] VerifyResult {
    VerifyStatus status = VerifyStatus::Completed;
    std::array<std::uint64_t, kVerdictCount> counts{};  // numbers per verdict
    std::uint64_t readErrors = 0;

    std::uint64_t count(Verdict verdict) const { return counts[static_cast<std::size_t>(verdict)]; }
    std::uint64_t numbers() const;
    // No problem at all: every number accepted, every file read.
    bool clean() const;
};

// Checks the lists at `paths` ("-": standard input) in order. Reading and
// judging the next block runs beside the duplicate table's work on the last
// when the machine has a second core. Progress counts bytes.
[[nodiscard]] VerifyResult verifyLists(const QStringList& paths, const VerifySettings& settings,
                                       const VerifyOutput& output, const Progress& progress = {});

}  // namespace numbrook
