#pragma once

namespace kpdf {

// The OCR engine runs its own threads (OpenMP) inside each page; kpdf runs pages on threads of its
// own, and engines that each spread over every core on a busy machine slow each other down many times
// over. The OpenMP runtime reads its thread limit once, when it starts, before main: so a command line
// that recognises text starts kpdf again with OMP_THREAD_LIMIT=1 unless the environment sets a limit.
// Returns only when kpdf goes on in this process (no OCR asked, a limit set, or no new start possible).
void LimitEngineThreads(int argc, char** argv);

} // namespace kpdf
