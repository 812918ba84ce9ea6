#pragma once

#include "content/DrawingStyle.h"

#include <functional>
#include <optional>
#include <string>

namespace kestrel {

class AbstractContentContext;
class DocumentContext;
class PDFPage;
class ResourcesDictionary;

// The graphic state for a drawing item's opacity and blend mode, named in the resources; none when the
// item is opaque. 601 when the state cannot be made.
int PrepareOpacity(DocumentContext& document, ResourcesDictionary& resources, const DrawingStyle& style,
                   std::optional<std::string>& stateName);
// "gs", "RG" and "rg" as an item needs them.
void WriteStateAndColours(AbstractContentContext& content, const DrawingStyle& style,
                          const std::optional<std::string>& stateName);
// A path item's line state (w, J, j, M, d when not the defaults), its segments and its painting
// operator; for pages and forms alike.
void WritePathBody(AbstractContentContext& content, const DrawingStyle& style);
// One drawing item on the page as one content stream: its opacity state, "q", state and colours, the
// item's own operators written by body, "Q". 601 when the stream cannot be had or closed.
int DrawItem(DocumentContext& document, PDFPage& page, const DrawingStyle& style,
             const std::function<void(AbstractContentContext&)>& body);
// Draws a path item on the page as one content stream.
int DrawPath(DocumentContext& document, PDFPage& page, const DrawingStyle& style);

} // namespace kestrel
