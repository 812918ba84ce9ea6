/*
 * Looks up the rewriting function in a separately loaded module, then passes it the PDF bytes, the
 * wanted file structure and a string to fill. The lookup happens on the first call, and its
 * outcome serves the whole process.
 */
#include "QpdfFinishing.h"

#include "QpdfModule.h"
#include "ReaderCodes.h"

#include <dlfcn.h>

namespace kpdfr {
namespace {

// The module beside the file that holds this code, else wherever the loader finds it.
KpdfrQpdfRewriteFunction LoadRewrite() {
    void* module = nullptr;
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&FinishWithQpdf), &self) != 0 && self.dli_fname != nullptr) {
        // Code in /opt/app/libreader.so makes this /opt/app/ plus the module's name; a path
        // without a slash leaves the bare name, which dlopen looks for in its own search path.
        std::string path = self.dli_fname;
        size_t slash = path.rfind('/');
        path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kQpdfModuleFile;
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (module == nullptr) {
        module = dlopen(kQpdfModuleFile, RTLD_NOW | RTLD_LOCAL);
    }
    return module != nullptr ? reinterpret_cast<KpdfrQpdfRewriteFunction>(dlsym(module, kQpdfRewriteSymbol))
                             : nullptr;
}

void Take(void* context, const char* file, size_t length) {
    static_cast<std::string*>(context)->assign(file, length);
}

} // namespace

int FinishWithQpdf(const unsigned char* bytes, size_t length, const QpdfFinishing& finishing,
                   std::string& out) {
    // A failed load is remembered as well, so later calls return 806 without searching again.
    static const KpdfrQpdfRewriteFunction rewrite = LoadRewrite();
    if (rewrite == nullptr) {
        return kUnsupported;
    }
    KpdfrQpdfRequest request{finishing.linearize, finishing.objectStreams, finishing.compressObjectStreams,
                             finishing.password};
    return rewrite(bytes, length, &request, &out, Take);
}

} // namespace kpdfr
