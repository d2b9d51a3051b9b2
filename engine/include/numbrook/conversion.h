// Converting whole lists of numbers to another form: every number of the
// input, in order, one per line of the output, and every number that cannot
// be converted reported with its place. An output file is committed only
// when every number was converted and written.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "numbrook/core.h"
#include "numbrook/list_reader.h"
#include "numbrook/number_forms.h"

namespace numbrook {

enum class NumberForm {
    Decimal,  // MEID -> its 18-digit decimal form
    Hex,      // MEID -> its 14 hexadecimal characters
    Pesn,     // MEID -> its pseudo ESN
    Imei,     // IMEISV, IMEI body or IMEI -> the 15-digit IMEI
};

// The form named `name` ("decimal", "hex", "pesn", "imei"), if any.
[[nodiscard]] std::optional<NumberForm> numberFormNamed(QStringView name);

struct ConvertOptions {
    NumberForm form = NumberForm::Decimal;
    bool check = false;    // append the output form's check character (hex, decimal)
    bool grouped = false;  // write the groups in common use
    std::string_view lineEnd = "\n";
};

// Why a number cannot be converted.
enum class ConvertFault {
    BadLength,     // detail: the length without hyphens
    BadCharacter,  // detail: 1-based position of the first bad character
    WrongCheck,    // detail: the check character it should have
    ManufacturerOutOfRange,
    SerialOutOfRange,
};

struct ConvertProblem {
    ConvertFault fault = ConvertFault::BadLength;
    std::uint32_t position = 0;  // BadLength: the length; BadCharacter: the position
    char expected = '\0';        // WrongCheck: the right check character
    // BadCharacter: a hexadecimal digit was expected; WrongCheck: the
    // base-16 check character, not the decimal Luhn digit.
    bool hexadecimal = false;
    char found = '\0';  // BadCharacter: the byte found there
};

// Longest converted number: a grouped form with its check character.
inline constexpr std::size_t kMaxConvertedLength = kMaxGroupedLength;

// Converts one number at a time. Hyphens inside a number are ignored; MEIDs
// are read in either case, in hexadecimal (14 characters, or 15 with the
// base-16 check character) or in the decimal form (18 digits, or 19 with the
// Luhn digit); IMEIs as a 14-digit body, 15 digits with the Luhn digit or a
// 16-digit IMEISV. A check character present must be right.
class NumberConverter {
public:
    explicit NumberConverter(const ConvertOptions& options);
    ~NumberConverter();
    NumberConverter(const NumberConverter&) = delete;
    NumberConverter& operator=(const NumberConverter&) = delete;

    // Writes the converted text of `number` to `out` (kMaxConvertedLength
    // characters) and returns its length, or 0 with `problem` filled in.
    [[nodiscard]] std::size_t convert(std::string_view number, char* out, ConvertProblem& problem);

private:
    std::size_t fromMeid(std::string_view number, char* out, ConvertProblem& problem);
    std::size_t fromImei(std::string_view number, char* out, ConvertProblem& problem);

    ConvertOptions options_;
    std::unique_ptr<PseudoEsnMaker> pseudoEsn_;
};

// The message for a problem, saying what would be right.
[[nodiscard]] QString describe(const ConvertProblem& problem, NumberForm form);

// A number that could not be converted, where it stands.
struct NumberPlace {
    QString source;  // the input's name
    std::uint64_t line = 0;
    std::uint64_t field = 0;  // 1-based place in its line
};

using ConvertProblemReport =
    std::function<void(const NumberPlace& place, std::string_view number, const QString& message)>;

struct [[nodiscard]] ConversionResult {
    RunStatus status = RunStatus::Completed;  // Completed, ReadFailed or WriteFailed
    std::uint64_t converted = 0;
    std::uint64_t unconvertible = 0;
    QString file;    // the file a read or write failure concerns
    QString reason;  // the system's reason for it

    // Every number converted and the output committed.
    bool succeeded() const { return status == RunStatus::Completed && unconvertible == 0; }
};

// One conversion run: numbers in, converted numbers out to one target. A
// file target is committed by finish() only when every number was
// converted and written; at the first unconvertible number its writing
// stops, while the remaining numbers are still checked and reported. A
// device gets every converted number as it comes.
class ListConversion {
public:
    ListConversion(OutputTarget& output, const ConvertOptions& options,
                   ConvertProblemReport report);
    ~ListConversion();
    ListConversion(const ListConversion&) = delete;
    ListConversion& operator=(const ListConversion&) = delete;

    // Opens the output; on failure, the result to report.
    [[nodiscard]] std::optional<ConversionResult> open();

    // Converts one number found at `line` and `field` of `source`.
    void add(std::string_view number, const QString& source, std::uint64_t line,
             std::uint64_t field);

    // Converts every number of an opened list as it streams, numbers
    // reported under `source`. Long lists are converted on two threads, in
    // batches whose output keeps the input's order. On a read failure, the
    // result to report (nothing is committed then).
    [[nodiscard]] std::optional<ConversionResult> addList(ListReader& reader, const QString& source,
                                                          const Progress& progress = {});

    // Ends the run: commits a file output when nothing went wrong.
    [[nodiscard]] ConversionResult finish();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace numbrook
