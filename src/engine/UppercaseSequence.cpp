/*
 * Steps a letter sequence in place and hands back a reference to the stored text, which the next
 * step changes.
 */
#include "engine/UppercaseSequence.h"

#include "base/TraceLog.h"

namespace kestrel {

const std::string& UppercaseSequence::GetNextValue() {
    if (value_.find_first_not_of('Z') == std::string::npos) {
        TRACE_LOG("UppercaseSequance::GetNextValue, oops, reached overflow");
        return value_;
    }
    for (size_t i = value_.size(); i-- > 0;) {
        if (value_[i] != 'Z') {
            ++value_[i];
            break;
        }
        // Z wraps and carries to the left: AAAAAZ becomes AAAABA.
        value_[i] = 'A';
    }
    return value_;
}

} // namespace kestrel
