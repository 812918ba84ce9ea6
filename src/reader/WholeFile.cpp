#include "reader/WholeFile.h"

#include "platform/Files.h"

#include <kestrelpdf/kestrelpdf.h>

#include <sys/stat.h>

#include <climits>
#include <cstdio>

namespace kestrel {

int AllocateForHost(void** buffer, size_t size) {
    if (!buffer)
        return PDF_ERR_INVALID_ARGUMENT;
    // One byte more than asked for, always zero: a path the host did not end still ends inside the block.
    auto* block = static_cast<unsigned char*>(size < SIZE_MAX ? std::malloc(size + 1) : nullptr);
    if (block)
        block[size] = 0;
    *buffer = block;
    return block ? PDF_OK : PDF_ERR_NO_MEMORY;
}

WholeFile ReadWholeFile(const std::string& utf8Path) {
    WholeFile file;
    FILE* input = platform::OpenFile(utf8Path, "rb");
    struct stat status {};
    // A folder opens for reading too; only a regular file holds a PDF.
    if (input && (fstat(fileno(input), &status) != 0 || !S_ISREG(status.st_mode))) {
        std::fclose(input);
        input = nullptr;
    }
    if (!input) {
        file.code = PDF_ERR_FILE_OPEN;
        return file;
    }
    long long length = -1;
    if (std::fseek(input, 0, SEEK_END) == 0)
        length = ftello(input);
    std::fseek(input, 0, SEEK_SET);
    // A length that does not fit the readers' 32-bit count is refused rather than cut.
    if (length < 0 || length > INT_MAX) {
        std::fclose(input);
        file.code = length < 0 ? PDF_ERR_FILE_OPEN : PDF_ERR_NO_MEMORY;
        return file;
    }
    file.data.reset(static_cast<unsigned char*>(std::malloc(length == 0 ? 1 : static_cast<size_t>(length))));
    if (!file.data) {
        std::fclose(input);
        file.code = PDF_ERR_NO_MEMORY;
        return file;
    }
    const size_t read = std::fread(file.data.get(), 1, static_cast<size_t>(length), input);
    std::fclose(input);
    file.size = static_cast<int>(read);
    // No bytes are no PDF, whatever the reader would make of a zero size.
    if (file.size == 0)
        file.code = PDF_ERR_READ_DAMAGED;
    return file;
}

} // namespace kestrel
