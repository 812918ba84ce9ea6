#include "FontProgramStatus.h"

namespace kestrel::fontprograms {

const char* DescribeStatus(FontProgramStatus status) {
    switch (status) {
    case FontProgramStatus::Ok:
        return "ok";
    case FontProgramStatus::Truncated:
        return "font data is truncated";
    case FontProgramStatus::Malformed:
        return "font data is malformed";
    case FontProgramStatus::WrongFormat:
        return "font is not of the expected format";
    case FontProgramStatus::InvalidRequest:
        return "request does not fit the font";
    case FontProgramStatus::ResourceExceeded:
        return "font exceeds the supported limits";
    }
    return "unknown status";
}

} // namespace kestrel::fontprograms
