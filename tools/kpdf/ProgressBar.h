#pragma once

#include <chrono>
#include <cstdio>

namespace kpdf {

// A one-line progress display on stderr (pages done, pages per second, time left), shown only when
// stderr is a terminal and not silenced.
class ProgressBar {
public:
    ProgressBar(int total, bool quiet);
    ~ProgressBar();
    void Advance(int done);
    // Advances with a new total, for work whose size shows as it goes.
    void Advance(int done, int total);
    bool Shown() const { return shown_; }

private:
    int total_;
    bool shown_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace kpdf
