// MuPDF output to a stdio file of ours (which is to be committed or read back, not just closed).
#pragma once

#include <mupdf/fitz.h>

#include <cstdint>
#include <cstdio>

namespace kpdfr {

// The position is counted, as a FIFO has none to ask for; nothing written through it seeks.
struct FileOutputState {
    std::FILE* file;
    int64_t position;
};

// A new output writing to state.file, which must outlive it; raises MuPDF errors, and a failed write
// raises one too.
fz_output* NewFileOutput(fz_context* ctx, FileOutputState& state);

} // namespace kpdfr
