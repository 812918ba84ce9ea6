#include "platform/SourceDateEpoch.h"

#include <cstdlib>

namespace kestrel::platform {

SourceDateEpoch ParseSourceDateEpoch(const char* value) {
    SourceDateEpoch epoch;
    if (!value)
        return epoch;
    epoch.text = value;
    epoch.state = SourceDateEpoch::State::Malformed;
    if (epoch.text.empty() || epoch.text.find_first_not_of("0123456789") != std::string::npos)
        return epoch;
    // Twelve digits hold every second up to the last PDF date; more digits are beyond it whatever they are.
    const size_t significant = epoch.text.find_first_not_of('0');
    if (significant != std::string::npos && epoch.text.size() - significant > 12)
        return epoch;
    const int64_t seconds = std::strtoll(epoch.text.c_str(), nullptr, 10);
    if (seconds > kLastPdfDateSecond)
        return epoch;
    epoch.seconds = seconds;
    epoch.state = SourceDateEpoch::State::Valid;
    return epoch;
}

SourceDateEpoch ReadSourceDateEpoch() {
    return ParseSourceDateEpoch(std::getenv("SOURCE_DATE_EPOCH"));
}

} // namespace kestrel::platform
