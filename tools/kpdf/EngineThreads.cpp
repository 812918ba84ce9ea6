#include "EngineThreads.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kpdf {

void LimitEngineThreads(int argc, char** argv) {
    if (std::getenv("OMP_THREAD_LIMIT"))
        return;
    bool recognises = false;
    for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        recognises = recognises || std::strcmp(argv[i], "--ocr") == 0;
    if (!recognises || setenv("OMP_THREAD_LIMIT", "1", 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not started again: the limit stays the runtime's own.
}

} // namespace kpdf
