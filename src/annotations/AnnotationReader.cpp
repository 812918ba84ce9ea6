/*
 * Reads the elements of an annotation array and writes each as a PDF object, making sure that a
 * reply target or popup is written before the annotation naming it. ReadAnnotation drives an
 * explicit stack: Start reads an element, LinkTarget and Link settle its two links, and Write
 * hands the record to the CommentWriter. The state in each Entry keeps an element from being read
 * twice and shows whether others may link to it.
 */
#include "annotations/AnnotationReader.h"

#include "annotations/AnnotationSubtypes.h"
#include "base/HostLog.h"
#include "base/JsonText.h"

#include <kestrelpdf/kestrelpdf.h>

#include <algorithm>

namespace kestrel {

namespace {
// Indexed by Entry::linksResolved; the order must match Link, where 0 is the reply and 1 the
// popup.
const char* const kLinkKeys[] = {"inReplyTo", "popup"};
}

// The JSON array is kept by reference and must outlive the reader. The writer takes the user unit
// from context_, not from the moved-from parameter, which works because context_ is declared
// before writer_.
AnnotationReader::AnnotationReader(DocumentContext& document, const PageDictionary& page,
                                   AnnotationReadContext context, const Json::Value& annotations)
    : context_(std::move(context)), annotations_(annotations), entries_(annotations.size()),
      writer_(document, page, context_.pageUserUnit) {}

bool AnnotationReader::Start(Json::ArrayIndex index) {
    Entry& entry = entries_[index];
    const Json::Value& description = annotations_[index];
    const auto type = json::String(json::Member(description, "type"));
    const AnnotationSubtype subtype = type ? SubtypeFromName(*type) : AnnotationSubtype::None;
    const char* typeName = type ? type->c_str() : "";
    if (!type) {
        Skip(index, PDF_ERR_ANNOTATION, "it has no \"type\" string");
    } else if (subtype == AnnotationSubtype::None) {
        Skip(index, PDF_ERR_ANNOTATION, std::string("\"") + typeName + "\" is no annotation subtype");
    } else if (context_.pdfOutputType != 0 && IsRefusedForArchival(subtype, context_.pdfOutputType)) {
        Skip(index, PDF_ERR_ANNOTATION,
             std::string("PDF/A-") + (context_.pdfOutputType <= 2 ? "1" : "2") + " does not allow " +
                 typeName + " annotations");
    } else {
        // Created only once the type is accepted. The key checks then run on the filled record,
        // the number check first, since a refused record may be incomplete.
        entry.record = std::make_unique<AnnotationRecord>(subtype);
        if (!ReadAnnotationKeys(context_, description, *entry.record)) {
            Skip(index, PDF_ERR_INVALID_ARGUMENT, "a number in it is too large to be written");
        } else if (const std::string missing = MissingRequiredEntry(*entry.record); !missing.empty()) {
            Skip(index, PDF_ERR_ANNOTATION,
                 std::string("viewers reject a ") + typeName + " annotation without " +
                     "its required entry: " + missing);
        } else {
            entry.state = State::Reading;
            return true;
        }
    }
    return false;
}

// Links are array indexes, not names: in an array of 3, the values 0 to 2 are accepted, while -1,
// 3 or a string give no target. The sign is tested before the cast, which would turn -1 into a
// huge index.
std::optional<Json::ArrayIndex> AnnotationReader::LinkTarget(Json::ArrayIndex index, int link) const {
    const auto target = json::Integer(json::Member(annotations_[index], kLinkKeys[link]));
    if (!target || *target < 0 || static_cast<Json::ArrayIndex>(*target) >= annotations_.size())
        return std::nullopt;
    return static_cast<Json::ArrayIndex>(*target);
}

void AnnotationReader::Link(Json::ArrayIndex index, int link, const AnnotationRecord* target) {
    AnnotationRecord& record = *entries_[index].record;
    (link == 0 ? record.inReplyTo : record.popup) = target;
}

void AnnotationReader::Skip(Json::ArrayIndex index, int result, const std::string& why) {
    Entry& entry = entries_[index];
    entry.state = State::Failed;
    entry.result = result;
    // Freeing the record leaves no dangling link, because ReadAnnotation links only to elements in
    // state Done.
    entry.record.reset();
    HostLog::Write("AddAnnotationToPage: annotation %u skipped, %s\n", static_cast<unsigned>(index),
                   why.c_str());
}

void AnnotationReader::Write(Json::ArrayIndex index) {
    Entry& entry = entries_[index];
    ObjectId id = 0;
    if (Failed(writer_.WriteCommentsTree(*entry.record, id))) {
        Skip(index, PDF_ERR_WRITER, "its dictionary could not be written");
        return;
    }
    entry.state = State::Done;
    entry.result = PDF_OK;
}

// Links are followed with a stack of our own rather than recursion, so a long chain of replies cannot
// exhaust the call stack. A link to an element still being read (itself or a loop) is dropped.
int AnnotationReader::ReadAnnotation(Json::ArrayIndex index) {
    if (index >= annotations_.size())
        return PDF_ERR_INVALID_ARGUMENT;
    if (entries_[index].state != State::Unread)
        return PDF_OK;
    std::vector<Json::ArrayIndex> pending{index};
    while (!pending.empty()) {
        const Json::ArrayIndex current = pending.back();
        // This reference stays valid while pending grows, since entries_ gets its size in the
        // constructor and is not resized.
        Entry& entry = entries_[current];
        // Start runs on the first visit only; when an element comes back to the top after its
        // target, it is in state Reading and goes on at the link it stopped at.
        if (entry.state == State::Unread && !Start(current)) {
            pending.pop_back();
            continue;
        }
        bool waiting = false;
        while (entry.linksResolved < 2 && !waiting) {
            const auto target = LinkTarget(current, entry.linksResolved);
            // The target goes on top of the stack and linksResolved is not advanced, so the same
            // link is looked up again later. If 0 replies to 2, the stack is 0, 2; 2 is written
            // and popped, then 0 finds it Done.
            if (target && entries_[*target].state == State::Unread) {
                pending.push_back(*target);
                waiting = true;
                continue;
            }
            // A failed target is dropped like one still being read. If 0 and 1 reply to each
            // other, 1 finds 0 in state Reading and is written without its link, then 0 is written
            // as a reply to 1.
            const bool usable = target && entries_[*target].state == State::Done;
            Link(current, entry.linksResolved, usable ? entries_[*target].record.get() : nullptr);
            ++entry.linksResolved;
        }
        if (waiting)
            continue;
        Write(current);
        pending.pop_back();
    }
    return entries_[index].result;
}

std::vector<ObjectId> AnnotationReader::WrittenObjects() const {
    std::vector<ObjectId> ids;
    for (const auto& [record, id] : writer_.Written())
        ids.push_back(id);
    // Sorted so that callers get ascending object numbers, whatever order the writer keeps its
    // records in.
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace kestrel
