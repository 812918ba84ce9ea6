// One MuPDF context for one call or one reader document.
#pragma once

#include <mupdf/fitz.h>

namespace kpdfr {

class MupdfSession {
public:
    MupdfSession();
    ~MupdfSession();
    MupdfSession(const MupdfSession&) = delete;
    MupdfSession& operator=(const MupdfSession&) = delete;

    // Null when MuPDF could not allocate its context.
    fz_context* context() const { return context_; }

private:
    fz_context* context_;
};

// The code for the error just caught in a fz_catch block: 1 when MuPDF ran out of memory,
// otherwise the caller's code for its own operation.
int CodeForCaughtError(fz_context* ctx, int otherwise);

} // namespace kpdfr
