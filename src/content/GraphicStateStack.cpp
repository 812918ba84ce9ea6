/*
 * Drops the newest saved state but refuses to drop the last one, so Current() always has a state
 * to return.
 */
#include "content/GraphicStateStack.h"

#include "base/TraceLog.h"

namespace kestrel {

Status GraphicStateStack::Pop() {
    if (states_.size() == 1) {
        TRACE_LOG("GraphicStateStack::Pop, exception. stack underflow, reached to the initial state");
        return Status::Failure;
    }
    states_.pop_back();
    return Status::Success;
}

} // namespace kestrel
