#pragma once

// Completion of a whole text file written the plain way: split the content
// into lines with their line ends, clean each line, append its check
// character. The unit tests and the fuzz target hold the streaming completer
// against it.

#include <string>
#include <string_view>
#include <vector>

#include "check_digit_model.h"

namespace fuzz_model {

struct TextLine {
    std::string content;
    std::string lineEnd;  // "\r\n", "\n", "\r", or empty for a last line without one
};

// A line ends at CR LF, LF or a CR not followed by LF. Content that ends
// with a line end has no empty line after it; empty content is one empty
// line.
inline std::vector<TextLine> splitLines(std::string_view content) {
    std::vector<TextLine> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        std::size_t endLength = 0;
        if (content[i] == '\n') {
            endLength = 1;
        } else if (content[i] == '\r') {
            endLength = i + 1 < content.size() && content[i + 1] == '\n' ? 2 : 1;
        } else {
            continue;
        }
        lines.push_back({std::string(content.substr(start, i - start)),
                         std::string(content.substr(i, endLength))});
        i += endLength - 1;
        start = i + 1;
    }
    if (start < content.size() || content.empty())
        lines.push_back({std::string(content.substr(start)), {}});
    return lines;
}

// Spaces and full-width spaces (A1 A1) removed; a byte at or above 0x80
// takes the next byte with it as one character, and one left without its
// partner at the line's end is dropped.
inline std::string withoutSpaces(std::string_view line) {
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x80) {
            if (c != ' ') out.push_back(line[i]);
            ++i;
        } else if (i + 1 < line.size()) {
            const auto trail = static_cast<unsigned char>(line[i + 1]);
            if (!(c == 0xA1 && trail == 0xA1)) out.append(line.substr(i, 2));
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

// Every line cleaned, with its check character and its own line end (CR LF
// for a last line without one).
inline std::string completeWhole(std::string_view content, numbrook::Mode mode,
                                 std::size_t* lineCount = nullptr) {
    std::string out;
    const std::vector<TextLine> lines = splitLines(content);
    for (const TextLine& line : lines) {
        const std::string cleaned = withoutSpaces(line.content);
        out += cleaned + checkCharacter(cleaned, mode) +
               (line.lineEnd.empty() ? std::string("\r\n") : line.lineEnd);
    }
    if (lineCount) *lineCount = lines.size();
    return out;
}

}  // namespace fuzz_model
