// Opening a recogniser loads the engine module once: first from the library folder beside the program
// (bin/../lib, as installed and as built), then from the program's own folder, then wherever the loader
// finds it.
#include "EngineModule.h"

#include <dlfcn.h>

#include <mutex>

namespace kestrelocr {
namespace {

// What loading left behind: either open is set, or failure says why it is not.
struct LoadedEngine {
    KestrelOcrOpenFunction open = nullptr;
    std::string failure;
};

// Keeps the slash, so "/opt/bin/prog" gives "/opt/bin/". A name without a slash gives an empty
// folder, and LoadEngine then tries only the loader's own search.
std::string FolderOf(const char* file) {
    const std::string path = file != nullptr ? file : "";
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

LoadedEngine LoadEngine() {
    LoadedEngine engine;
    std::string folder;
    Dl_info self{};
    // Asks for the file that holds this very function, whether that is the program or a shared
    // library.
    if (dladdr(reinterpret_cast<void*>(&LoadEngine), &self) != 0)
        folder = FolderOf(self.dli_fname);
    void* module = nullptr;
    for (const std::string& candidate : {folder.empty() ? std::string() : folder + "../lib/",
                                         folder.empty() ? std::string() : folder, std::string("-")}) {
        if (candidate.empty())
            continue;
        // "-" stands for the module's name alone, which leaves the search to dlopen.
        const std::string path = candidate == "-" ? kEngineModuleFile : candidate + kEngineModuleFile;
        // RTLD_NOW makes unresolved symbols fail here, where the next candidate can be tried, and
        // not in the middle of a page.
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr)
            break;
    }
    if (module == nullptr) {
        // dlerror tells of the latest failure, so the reason is that of the last candidate tried.
        const char* reason = dlerror();
        engine.failure = std::string("the OCR engine (") + kEngineModuleFile + ") cannot be loaded" +
                         (reason != nullptr ? std::string(": ") + reason : std::string());
        return engine;
    }
    // The module is left open, since the function and the recognisers it makes run code inside it.
    engine.open = reinterpret_cast<KestrelOcrOpenFunction>(dlsym(module, kEngineOpenSymbol));
    if (engine.open == nullptr)
        engine.failure = std::string("the OCR engine module ") + kEngineModuleFile + " is not this library's";
    return engine;
}

} // namespace

std::unique_ptr<Recogniser> Recogniser::Open(const Settings& settings, std::string& error) {
    static std::once_flag loaded;
    static LoadedEngine engine;
    // Threads that open at the same time wait for one load. A failure is kept as well: later calls
    // get the same error without another attempt.
    std::call_once(loaded, [] { engine = LoadEngine(); });
    if (engine.open == nullptr) {
        error = engine.failure;
        return nullptr;
    }
    return std::unique_ptr<Recogniser>(engine.open(&settings, &error));
}

} // namespace kestrelocr
