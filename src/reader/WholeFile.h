#pragma once

#include <cstdlib>
#include <memory>
#include <string>

namespace kestrel {

// Memory from the library's heap, handed out through the host's BufferAllocator and freed by the library.
struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};
using HeapBlock = std::unique_ptr<unsigned char, FreeDeleter>;

// The BufferAllocator the library hands to hosts: 4 for a null out-pointer, 1 when no memory. The block
// has a zero byte after the size asked for.
int AllocateForHost(void** buffer, size_t size);

struct WholeFile {
    int code = 0; // 0; 411 (cannot be opened, or not a regular file); 1 (no memory, or 2 GiB and more);
                  // 801 (empty)
    HeapBlock data;
    int size = 0;
};

// Reads a whole file into one block; readers take files whose length fits a signed 32-bit count.
WholeFile ReadWholeFile(const std::string& utf8Path);

} // namespace kestrel
