#pragma once

namespace kestrel {

// Merging and splitting refuse a file with a page the reader cannot read with one code for the whole
// call; this names those pages among the 0-based indices firstPage..lastPage (-1: the last page) in the
// host's log, one line each ("<operation>: page N of <path> cannot be read", N counted from 1). Nothing
// is logged for a file that cannot be read at all.
void LogUnreadablePages(const char* operation, const char* utf8Path, const char* password, int firstPage,
                        int lastPage);

} // namespace kestrel
