// Lists read in pieces: the list splitter fed in pieces of random sizes and
// the verdict of each of its tokens must agree with a plain model working on
// the whole text: strip a leading byte-order mark, split lines at CR LF, CR
// or LF, split each line at spaces, tabs, commas and semicolons, drop the
// hyphens, and judge the digits by length and check character.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "check_digit_model.h"
#include "fuzz_support.h"
#include "numbrook/list_reader.h"
#include "numbrook/number_check.h"

namespace {

using numbrook::Mode;
using numbrook::Verdict;

// A token as the model expects it: 1-based line, 1-based field within the line, and the full text
// before any cutting.
struct ModelToken {
    std::uint64_t line;
    std::uint32_t field;
    std::string text;
};

std::vector<ModelToken> modelTokens(std::string_view content) {
    // Only a leading byte-order mark is removed; a later one stays in token text.
    if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
    // Lines start with one empty line, so empty content gives no tokens. Each CR LF, lone CR or LF
    // opens a new line, so line numbers count every line end, blank lines included.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\r') {
            if (i + 1 < content.size() && content[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else if (content[i] == '\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(content[i]);
        }
    }
    std::vector<ModelToken> tokens;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        std::uint32_t field = 0;
        std::string current;
        // The added space closes the last token; runs of separators open no empty fields, so
        // fields number only non-empty tokens, hyphens still in their text.
        for (const char c : lines[l] + " ") {
            if (c == ' ' || c == '\t' || c == ',' || c == ';') {
                if (!current.empty()) tokens.push_back({l + 1, ++field, current});
                current.clear();
            } else {
                current.push_back(c);
            }
        }
    }
    return tokens;
}

bool isDecimal(char c) {
    return c >= '0' && c <= '9';
}
// Both cases of a to f pass; judge compares an MEID check character after upper-casing it.
bool isHex(char c) {
    return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// check holds the check character where the verdict gives one; detail the 1-based position of a
// bad character or the digit count of a bad length; key the number the reader should report;
// manufacturer whether an out-of-range failure lies in the first part.
struct ModelVerdict {
    ModelVerdict(Verdict v, char c = '\0', std::uint64_t d = 0,
                 std::optional<std::uint64_t> k = std::nullopt, bool m = true)
        : verdict(v), check(c), detail(d), key(k), manufacturer(m) {}
    Verdict verdict;
    char check;
    std::uint64_t detail;
    std::optional<std::uint64_t> key;
    bool manufacturer;
};

ModelVerdict judge(const std::string& text, Mode mode) {
    // Characters are judged in the part of a token the reader keeps.
    for (std::size_t i = 0; i < text.size() && i < numbrook::kMaxListTokenText; ++i) {
        const char c = text[i];
        // detail is the 1-based position of the first bad byte within the kept part.
        if (c != '-' && !(mode == Mode::Imei ? isDecimal(c) : isHex(c)))
            return {Verdict::BadCharacter, '\0', i + 1};
    }
    // Hyphens are dropped, but n still counts the digits of the whole token, cut part included,
    // which the reader learns through cutBytes and cutHyphens.
    std::string digits;
    for (const char c : text) {
        if (c != '-') digits.push_back(c);
    }
    const std::size_t n = digits.size();
    const auto checkOf = [](const std::string& body, Mode m) {
        return fuzz_model::checkCharacter(body, m).at(0);
    };
    const auto upper = [](char c) { return (c >= 'a' && c <= 'f') ? char(c - 'a' + 'A') : c; };
    // IMEI needs 14 to 16 digits and the key is the first 14. Fourteen lacks a check and gets the
    // one to append, sixteen is an IMEISV whose extra digits are not checked, and fifteen must end
    // in the check of the first 14; a wrong check carries no key.
    if (mode == Mode::Imei) {
        if (n < 14 || n > 16) return {Verdict::BadLength, '\0', n};
        const std::string body = digits.substr(0, 14);
        const std::uint64_t key = std::stoull(body);
        const char check = checkOf(body, Mode::Imei);
        if (n == 14) return {Verdict::MissingCheck, check, 0, key};
        if (n == 16) return {Verdict::Imeisv, '\0', 0, key};
        if (digits[14] != check) return {Verdict::WrongCheck, check};
        return {Verdict::Ok, '\0', 0, key};
    }
    // An MEID of 14 or 15 characters that is all decimal is reported as ImeiRange with the IMEI
    // check and no key. Otherwise the key is the body read as hexadecimal and a fifteenth
    // character is compared upper-cased, so a lower-case check matches.
    if (n == 14 || n == 15) {
        const std::string body = digits.substr(0, 14);
        if (body.find_first_not_of("0123456789") == std::string::npos)
            return {Verdict::ImeiRange, checkOf(body, Mode::Imei)};
        const char check = checkOf(body, Mode::Meid);
        const std::uint64_t key = std::stoull(body, nullptr, 16);
        if (n == 14) return {Verdict::MissingCheck, check, 0, key};
        if (upper(digits[14]) != check) return {Verdict::WrongCheck, check};
        return {Verdict::Ok, '\0', 0, key};
    }
    // 18 or 19 digits: the whole text, past the kept part too, must be decimal or hyphens. The
    // first 10 digits must fit 32 bits and the next 8 must fit 24 bits; the key is the first
    // shifted left 24 bits ORed with the second, so 4294967295 then 16777215 gives the largest
    // key. A nineteenth digit must be the IMEI check of the first 18.
    if (n == 18 || n == 19) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '-' && !isDecimal(text[i])) return {Verdict::BadCharacter, '\0', i + 1};
        }
        const std::uint64_t manufacturer = std::stoull(digits.substr(0, 10));
        const std::uint64_t serial = std::stoull(digits.substr(10, 8));
        if (manufacturer > 4294967295u) return {Verdict::OutOfRange};
        if (serial > 16777215u) return {Verdict::OutOfRange, '\0', 0, std::nullopt, false};
        const std::uint64_t key = manufacturer << 24 | serial;
        if (n == 18) return {Verdict::Decimal, '\0', 0, key};
        const char check = checkOf(digits.substr(0, 18), Mode::Imei);
        if (digits[18] != check) return {Verdict::WrongCheck, check};
        return {Verdict::Ok, '\0', 0, key};
    }
    // Any other length, MEID 16 or 17 included, is BadLength with the digit count.
    return {Verdict::BadLength, '\0', n};
}

// Digits in runs, so that the lengths of real numbers come up often, and
// every byte the splitter treats specially.
constexpr std::string_view kAlphabet[] = {"0",
                                          "1",
                                          "5",
                                          "9",
                                          "35209900",
                                          "176148",
                                          "A",
                                          "f",
                                          "-",
                                          "-",
                                          " ",
                                          " ",
                                          ",",
                                          ";",
                                          "\t",
                                          "\r\n",
                                          "\r\n",
                                          "\r",
                                          "\n",
                                          "\xEF\xBB\xBF",
                                          "\xEF",
                                          "X",
                                          "4294967295",
                                          "16777215",
                                          "49015420323751",
                                          "AF0123450ABCDE"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::ByteReader input(data, size);
    // Bit 0 picks MEID, and bit 1 uses the raw bytes as they are instead of mapping them onto the
    // alphabet.
    const std::uint8_t flags = input.byte();
    const Mode mode = (flags & 1) ? Mode::Meid : Mode::Imei;
    // The next byte, mod 32, says how many bytes of piece sizes follow; the rest is content.
    const std::string_view sizes = input.bytes(input.byte() % 32);
    const std::string_view raw = input.rest();
    const std::string content =
        (flags & 2) ? std::string(raw) : fuzz_support::mapToAlphabet(raw, kAlphabet);

    // Expected tokens come from the whole text before any feeding.
    const std::vector<ModelToken> expected = modelTokens(content);
    numbrook::ListSplitter splitter;
    numbrook::ListToken token;
    std::size_t k = 0;
    // Checks each token, in the order the splitter yields it, against the k-th model token: its
    // position, its kept text, and the bytes and hyphens cut beyond kMaxListTokenText. Then the
    // verdict classifyNumber gives from those counts must match judge on the uncut text.
    const auto compare = [&](const numbrook::ListToken& got) {
        const std::string details = std::string(mode == Mode::Imei ? "IMEI" : "MEID") +
                                    " content " + fuzz_support::printable(content) + ", token " +
                                    std::to_string(k) + " " + fuzz_support::printable(got.text);
        FUZZ_CHECK(k < expected.size(), details + ": more tokens than the model");
        const ModelToken& want = expected[k];
        // The reader keeps at most kMaxListTokenText bytes; a token three bytes longer reports
        // cutBytes 3 and the hyphens among those three.
        const std::size_t kept = std::min(want.text.size(), numbrook::kMaxListTokenText);
        FUZZ_CHECK(got.line == want.line && got.field == want.field,
                   details + ": at " + std::to_string(got.line) + ":" + std::to_string(got.field) +
                       ", expected " + std::to_string(want.line) + ":" +
                       std::to_string(want.field));
        FUZZ_CHECK(got.text == std::string_view(want.text).substr(0, kept) &&
                       got.cutBytes == want.text.size() - kept &&
                       got.cutHyphens == static_cast<std::uint64_t>(std::count(
                                             want.text.begin() + kept, want.text.end(), '-')),
                   details + ": expected " + fuzz_support::printable(want.text));
        const numbrook::NumberVerdict verdict =
            numbrook::classifyNumber(got.text, mode, got.cutBytes, got.cutHyphens);
        const ModelVerdict model = judge(want.text, mode);
        FUZZ_CHECK(verdict.verdict == model.verdict,
                   details + ": verdict " + std::string(numbrook::verdictName(verdict.verdict)) +
                       ", expected " + std::string(numbrook::verdictName(model.verdict)));
        FUZZ_CHECK(verdict.check == model.check, details + ": check character");
        // detail is compared only for the two verdicts whose model sets it.
        if (model.verdict == Verdict::BadLength || model.verdict == Verdict::BadCharacter)
            FUZZ_CHECK(verdict.detail == model.detail,
                       details + ": detail " + std::to_string(verdict.detail) + ", expected " +
                           std::to_string(model.detail));
        if (model.verdict == Verdict::OutOfRange)
            FUZZ_CHECK((verdict.part == numbrook::DecimalPart::Manufacturer) == model.manufacturer,
                       details + ": the part out of range");
        // A key must be present exactly when the model has one, and equal to it.
        FUZZ_CHECK(verdict.hasKey == model.key.has_value() &&
                       (!verdict.hasKey || verdict.key == *model.key),
                   details + ": key");
        ++k;
    };

    std::size_t at = 0;
    for (std::size_t piece = 0; at < content.size(); ++piece) {
        // With no size bytes the whole content goes in one piece; otherwise the sizes cycle, each
        // mod 40.
        std::size_t length = sizes.empty()
                                 ? content.size()
                                 : static_cast<unsigned char>(sizes[piece % sizes.size()]) % 40;
        if (length == 0) {
            // An empty piece must change nothing.
            splitter.feed({});
            while (splitter.next(token)) compare(token);
            // A zero size still moves on one byte afterwards, so the loop ends.
            length = 1;
        }
        splitter.feed(std::string_view(content).substr(at, length));
        while (splitter.next(token)) compare(token);
        at += length;
    }
    // finish releases a token still open at the end of the content.
    splitter.finish();
    while (splitter.next(token)) compare(token);
    // The splitter must yield exactly as many tokens as the model, no fewer.
    FUZZ_CHECK(k == expected.size(), "content " + fuzz_support::printable(content) + ": " +
                                         std::to_string(k) + " tokens, expected " +
                                         std::to_string(expected.size()));
    return 0;
}
