// Result codes of the reader functions; see kestrelpdfr.h for their meanings.
#pragma once

namespace kpdfr {

enum ReaderCode : int {
    kOk = 0,
    kNoMemory = 1,
    kInvalidArgument = 4,
    kFileOpen = 411,
    kNotPdf = 801,
    kPassword = 802,
    kPageOutOfRange = 803,
    kRenderFailed = 804,
    kOutputFailed = 805,
    kUnsupported = 806,
};

} // namespace kpdfr
