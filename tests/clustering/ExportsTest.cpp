// The module's surface: exactly three exports, error texts, and the log callback.
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>

namespace clusteringtest {
namespace {

// The log callback has no context argument, so its text goes to this static string. It outlives a
// single test, which is why it is cleared before each run that is checked.
std::string& CapturedLog() {
    static std::string log;
    return log;
}

// Takes printf-style arguments, as the module's callback type demands. A message longer than 511
// characters is cut, not overrun.
void CaptureLog(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    CapturedLog() += line;
}

TEST(ExportsTest, ModuleLoadsWithAllThreeFunctions) {
    EXPECT_TRUE(RealCompressor().Usable()) << RealCompressor().LoadError();
}

TEST(ExportsTest, InternalSymbolsAreHidden) {
    ASSERT_TRUE(RealCompressor().Usable());
    // RTLD_NOLOAD gives a handle only if the module is already in memory, hence the Usable check
    // first. The handle adds a reference, and dlclose below gives back just that one.
    void* handle = dlopen(CLUSTERING_MODULE_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    // Mangled names include the parameter types. If one of these functions changes its signature,
    // change the string too, or the lookup returns null without proving anything.
    EXPECT_EQ(dlsym(handle, "_ZN16colourclustering9DecodeDibEPKhiRNS_9ScanImageE"), nullptr);
    EXPECT_EQ(dlsym(handle, "_ZN16colourclustering10ResultTextEi"), nullptr);
    dlclose(handle);
}

TEST(ExportsTest, EveryCodeHasItsOwnText) {
    std::set<std::string> texts;
    for (int32_t code = 0; code <= 6; ++code) {
        const char* text = RealCompressor().errorString(code);
        ASSERT_NE(text, nullptr);
        EXPECT_GT(std::string(text).size(), 5u);
        texts.insert(text);
    }
    // The set drops duplicates, so seven entries for codes 0 to 6 mean that no two share a text.
    EXPECT_EQ(texts.size(), 7u);
}

TEST(ExportsTest, UnknownCodesGiveAGenericText) {
    const std::string generic = RealCompressor().errorString(7);
    EXPECT_NE(generic.find("unknown"), std::string::npos);
    for (int32_t code : {-1, 8, 701, INT_MAX, INT_MIN}) {
        ASSERT_NE(RealCompressor().errorString(code), nullptr);
        EXPECT_EQ(generic, RealCompressor().errorString(code));
    }
}

TEST(ExportsTest, LogLinesGoToTheInstalledCallbackOnly) {
    const ScanCanvas canvas = MakeTextPage();
    const std::vector<uint8_t> dib = canvas.ToDib(24);
    CapturedLog().clear();
    RealCompressor().setLog(&CaptureLog);
    LayerCollector collector;
    ASSERT_EQ(collector.Run(RealCompressor(), dib), 0);
    EXPECT_NE(CapturedLog().find("ColorClustering: scan 400 x 300 at 300 dpi"), std::string::npos)
        << CapturedLog();
    EXPECT_NE(CapturedLog().find("colour layers"), std::string::npos);

    CapturedLog().clear();
    // 100 bytes keep the whole header but only 60 bytes after it, far too few for 400 x 300
    // pixels. The run therefore fails on missing data, and the failure is logged too.
    std::vector<uint8_t> truncated(dib.begin(), dib.begin() + 100);
    EXPECT_EQ(collector.Run(RealCompressor(), truncated), COLORCLUSTERING_ERR_TRUNCATED);
    EXPECT_NE(CapturedLog().find("failed with code 3"), std::string::npos) << CapturedLog();

    // A null callback turns logging off again, so CaptureLog is not left installed for later
    // tests.
    RealCompressor().setLog(nullptr);
    CapturedLog().clear();
    ASSERT_EQ(collector.Run(RealCompressor(), dib), 0);
    EXPECT_TRUE(CapturedLog().empty());
}

} // namespace
} // namespace clusteringtest
