/*
 * Reads a file, has the reader describe it as JSON and logs the unreadable pages listed there that
 * fall within the requested range. Any step that fails ends the work silently.
 */
#include "reader/UnreadablePages.h"

#include "base/HostLog.h"
#include "base/JsonText.h"
#include "reader/WholeFile.h"

#include <kestrelpdf/kestrelpdf.h>
#include <kestrelpdf/kestrelpdfr.h>

#include <string>

namespace kestrel {
namespace {

// Copies the JSON into the string behind context, so it can be parsed after the reader call
// returns.
void KeepInformation(void* context, const char* json) {
    *static_cast<std::string*>(context) = json;
}

} // namespace

void LogUnreadablePages(const char* operation, const char* utf8Path, const char* password, int firstPage,
                        int lastPage) {
    if (!utf8Path)
        return;
    const WholeFile file = ReadWholeFile(utf8Path);
    std::string information;
    if (file.code != PDF_OK || ReadPDFStreamInfoAsJson(file.data.get(), file.size, password, &information,
                                                       KeepInformation) != PDF_OK)
        return;
    const auto root = json::Parse(information);
    if (!root || !root->isObject())
        return;
    const Json::Value& pages = json::Member(*root, "unreadablePages");
    // A value that is not an array ends the loop at once. With firstPage 2 and lastPage 4, index 4
    // is logged as page 5 and index 5 is skipped.
    for (Json::ArrayIndex i = 0; pages.isArray() && i < pages.size(); ++i)
        if (const auto index = json::Integer(pages[i]);
            index && *index >= firstPage && (lastPage == -1 || *index <= lastPage))
            HostLog::Write("%s: page %d of %s cannot be read\n", operation, *index + 1, utf8Path);
}

} // namespace kestrel
