/*
 * Finds a free dictionary key by trying the base name first and then numbered variants of it.
 */
#include "UniqueNames.h"

#include <cstring>

namespace kpdfr {

char* UniqueName(fz_context* ctx, pdf_obj* taken, const char* base) {
    // The 16 spare bytes cover the dash, up to ten digits and the closing null.
    size_t size = std::strlen(base) + 16;
    char* name = static_cast<char*>(fz_malloc(ctx, size));
    fz_snprintf(name, size, "%s", base);
    for (int suffix = 2; pdf_dict_gets(ctx, taken, name) != nullptr; ++suffix) {
        fz_snprintf(name, size, "%s-%d", base, suffix);
    }
    return name;
}

} // namespace kpdfr
