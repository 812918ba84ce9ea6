/*
 * Redraws one line on stderr by starting each update with a carriage return; the destructor ends
 * it with a newline.
 */
#include "ProgressBar.h"

#include <string>
#include <unistd.h>

namespace kpdf {

ProgressBar::ProgressBar(int total, bool quiet)
    : total_(total), shown_(!quiet && isatty(fileno(stderr))), start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() {
    if (shown_)
        std::fputc('\n', stderr);
}

void ProgressBar::Advance(int done, int total) {
    total_ = total;
    Advance(done);
}

void ProgressBar::Advance(int done) {
    if (!shown_)
        return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = seconds > 0 ? done / seconds : 0;
    const int width = 30;
    // With 10 of 40 pages, 7 of the 30 places are filled. done must not exceed total_, or the rest
    // would be negative.
    const int filled = total_ > 0 ? done * width / total_ : 0;
    const std::string bar = std::string(filled, '#') + std::string(width - filled, '-');
    // At 10 pages in 5 seconds, 30 more take 15.
    const double left = rate > 0 && total_ > done ? (total_ - done) / rate : 0;
    std::fprintf(stderr, "\r[%s] %d/%d pages  %.1f pages/s  ETA %.0f s ", bar.c_str(), done, total_, rate,
                 left);
    std::fflush(stderr);
}

} // namespace kpdf
