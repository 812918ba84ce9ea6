/*
 * Keeps the library's log lines in one process-wide list and later rewords them for the user on
 * stderr. Record fills the list and passes each line on to the watcher, while Print and
 * DecodingFailure only read it, so they have to run before Clear empties it for the next input.
 * Lines are recognised by their fixed lead, and one that matches none is kept but not printed.
 */
#include "ImageNotes.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace kpdf {

namespace {

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

void (*watcher)(const std::string&) = nullptr;
bool tellAssumedResolution = true;

// The text after "lead: " of a line that starts so, without its line end; empty otherwise.
std::string After(const std::string& line, const char* lead) {
    const size_t length = std::strlen(lead);
    // The first test guards the second, which would throw on a line shorter than the lead.
    if (line.compare(0, length, lead) != 0 || line.compare(length, 2, ": ") != 0)
        return {};
    std::string rest = line.substr(length + 2);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r'))
        rest.pop_back();
    return rest;
}

const char* CompressionName(int code) {
    switch (code) {
    case 2:
        return "g4";
    case 3:
        return "lzw";
    case 5:
        return "jpeg";
    case 6:
        return "jp2";
    case 7:
        return "jbig2";
    case 8:
        return "flate";
    default:
        return "auto";
    }
}

// "Compression R does not apply: REASON; compression U used" in kpdf's words.
std::string CompressionNote(const std::string& line) {
    int requested = 0, used = 0;
    char reason[512] = {};
    // The width 511 leaves room for the terminating zero, and an empty reason fails the scan.
    if (std::sscanf(line.c_str(), "Compression %d does not apply: %511[^;]; compression %d used", &requested,
                    reason, &used) != 3)
        return {};
    // Codes 2 and 3 with the reason "colour" give "--compression g4 does not apply (colour): it
    // got lzw".
    return std::string("--compression ") + CompressionName(requested) + " does not apply (" + reason +
           "): it got " + CompressionName(used);
}

} // namespace

void ImageNotes::Record(const char* format, ...) {
    char text[2048];
    va_list values;
    va_start(values, format);
    // A longer message is cut to 2047 characters and still terminated.
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    Lines().push_back(text);
    // The watcher gets a reference into the list, which the next Record or Clear may invalidate.
    if (watcher)
        watcher(Lines().back());
}

void ImageNotes::Watch(void (*lineWatcher)(const std::string& line)) {
    watcher = lineWatcher;
}

void ImageNotes::TellAssumedResolution(bool tell) {
    tellAssumedResolution = tell;
}

void ImageNotes::Clear() {
    Lines().clear();
}

std::string ImageNotes::DecodingFailure() {
    // Searches backwards, so the latest reason wins.
    for (auto line = Lines().rbegin(); line != Lines().rend(); ++line)
        if (std::string reason = After(*line, "Image decoding failed"); !reason.empty())
            return reason;
    return {};
}

void ImageNotes::Print(const std::string& input) {
    std::set<std::string> printed;
    for (const std::string& line : Lines()) {
        std::string note = CompressionNote(line);
        if (note.empty())
            note = After(line, "Image repaired");
        if (note.empty())
            if (const std::string reason = After(line, "JPEG not embedded as it is"); !reason.empty())
                note = "not embedded as it is: " + reason;
        if (const std::string dpi = After(line, "Image resolution assumed");
            !dpi.empty() && tellAssumedResolution)
            note = "the file gives no resolution: " + dpi + " assumed (--dpi sets another)";
        if (!note.empty() && printed.insert(note).second)
            std::fprintf(stderr, "kpdf: %s: %s\n", input.c_str(), note.c_str());
    }
}

} // namespace kpdf
