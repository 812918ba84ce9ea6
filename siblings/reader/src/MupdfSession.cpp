#include "MupdfSession.h"

#include "ReaderCodes.h"

namespace kpdfr {
namespace {

// A library must not write to the host's stderr: MuPDF's messages are dropped, and its errors
// reach the caller as codes instead.
void DropMessage(void*, const char*) {}

} // namespace

MupdfSession::MupdfSession() : context_(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT)) {
    if (context_ != nullptr) {
        fz_set_warning_callback(context_, DropMessage, nullptr);
        fz_set_error_callback(context_, DropMessage, nullptr);
    }
}

MupdfSession::~MupdfSession() {
    fz_drop_context(context_);
}

int CodeForCaughtError(fz_context* ctx, int otherwise) {
    return fz_caught(ctx) == FZ_ERROR_MEMORY ? kNoMemory : otherwise;
}

} // namespace kpdfr
