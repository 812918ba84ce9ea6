#include "annotations/AnnotationFont.h"

#include "interface/TraceLog.h"
#include "interface/WriterInstance.h"

namespace kestrel {

// The writer's font cache is not part of this build yet: text items have no font, which the content
// context reports when the text is shown.
AppearanceFontFinder AnnotationFontFinder(WriterInstance&) {
    return [](const AppearanceFontRequest& request) -> IUsedFont* {
        TRACE_LOG("AnnotationFontFinder, no font lookup available for font %s", request.name.c_str());
        return nullptr;
    };
}

} // namespace kestrel
