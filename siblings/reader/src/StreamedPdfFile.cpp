/*
 * Writes a PDF piece by piece, freeing each object once it is in the file. Begin puts down the
 * header, WriteNewStreams and WriteObject may then run in any mix, and Finish writes the remaining
 * objects, the cross-reference table and the trailer. The link between these steps is offsets_,
 * filled as objects go out and read for the table. An object's xref entry turns free on release,
 * which is how later passes know to skip it.
 */
#include "StreamedPdfFile.h"

#include <cinttypes>
#include <cstring>
#include <initializer_list>

namespace kpdfr {
namespace {

// The version is set when the document is done; its digits take the place of these.
const char kHeader[] = "%PDF-1.7\n%\xC2\xB5\xC2\xB6\n\n";
// Bytes 5 to 7 of the header are the "1.7" that Finish overwrites.
constexpr long kVersionOffset = 5;

// Null for entries that are free or hold no object in memory, so a released object is never
// written twice.
pdf_xref_entry* ObjectEntry(fz_context* ctx, pdf_document* doc, int num) {
    pdf_xref_entry* entry = pdf_get_xref_entry(ctx, doc, num);
    return entry != nullptr && entry->type == 'n' && entry->obj != nullptr ? entry : nullptr;
}

// "num 0 obj ... endobj", the stream's bytes with the length they have.
void Print(fz_context* ctx, fz_output* output, int num, pdf_xref_entry* entry) {
    fz_write_printf(ctx, output, "%d 0 obj\n", num);
    if (entry->stm_buf != nullptr) {
        // Has to precede the printing of the dictionary, which comes before the stream's bytes in
        // the file.
        pdf_dict_put_int(ctx, entry->obj, PDF_NAME(Length),
                         static_cast<int64_t>(fz_buffer_storage(ctx, entry->stm_buf, nullptr)));
    }
    pdf_print_obj(ctx, output, entry->obj, 1, 0);
    if (entry->stm_buf != nullptr) {
        fz_write_string(ctx, output, "\nstream\n");
        fz_write_buffer(ctx, output, entry->stm_buf);
        fz_write_string(ctx, output, "\nendstream");
    }
    fz_write_string(ctx, output, "\nendobj\n\n");
}

// The object leaves the document; a reference to it reads as null from now on.
void Release(fz_context* ctx, pdf_xref_entry* entry) {
    pdf_drop_obj(ctx, entry->obj);
    fz_drop_buffer(ctx, entry->stm_buf);
    entry->obj = nullptr;
    entry->stm_buf = nullptr;
    entry->type = 'f';
}

} // namespace

StreamedPdfFile::~StreamedPdfFile() {
    fz_drop_output(ctx_, output_);
    fz_free(ctx_, offsets_);
}

void StreamedPdfFile::Begin() {
    output_ = NewFileOutput(ctx_, state_);
    fz_write_data(ctx_, output_, kHeader, sizeof kHeader - 1);
}

void StreamedPdfFile::Remember(int num, int64_t offset) {
    // Doubles until num fits: from empty, num 3000 takes the capacity from 1024 through 2048 to
    // 4096.
    if (num >= capacity_) {
        int capacity = capacity_ == 0 ? 1024 : capacity_;
        while (capacity <= num) {
            capacity *= 2;
        }
        offsets_ = fz_realloc_array(ctx_, offsets_, capacity, int64_t);
        // The reallocation leaves the new slots undefined, and 0 has to mean "not written".
        std::memset(offsets_ + capacity_, 0, sizeof(int64_t) * static_cast<size_t>(capacity - capacity_));
        capacity_ = capacity;
    }
    offsets_[num] = offset;
}

void StreamedPdfFile::WriteObject(pdf_document* doc, int num) {
    pdf_xref_entry* entry = num > 0 && num < pdf_xref_len(ctx_, doc) ? ObjectEntry(ctx_, doc, num) : nullptr;
    if (entry == nullptr) {
        return;
    }
    // Taken before printing, as the table must point at the "num 0 obj" header.
    Remember(num, fz_tell_output(ctx_, output_));
    Print(ctx_, output_, num, entry);
    Release(ctx_, entry);
}

void StreamedPdfFile::WriteNewStreams(pdf_document* doc) {
    int length = pdf_xref_len(ctx_, doc);
    // scanned_ carries on from the last call, so each number is looked at once; a stream given to
    // an earlier number later is left to Finish.
    for (; scanned_ < length; ++scanned_) {
        pdf_xref_entry* entry = ObjectEntry(ctx_, doc, scanned_);
        if (entry != nullptr && entry->stm_buf != nullptr) {
            WriteObject(doc, scanned_);
        }
    }
}

void StreamedPdfFile::Finish(pdf_document* doc) {
    int length = pdf_xref_len(ctx_, doc);
    for (int num = 1; num < length; ++num) {
        WriteObject(doc, num);
    }
    // Makes the array reach past the last number, so the loop below can read every slot; those
    // never written hold 0 and are listed as free.
    Remember(length, 0);
    int64_t table = fz_tell_output(ctx_, output_);
    fz_write_printf(ctx_, output_, "xref\n0 %d\n0000000000 65535 f \n", length);
    for (int num = 1; num < length; ++num) {
        char line[32];
        // Each entry must be exactly 20 bytes, since readers find it by its position: offset 1234
        // gives "0000001234 00000 n", a space and a newline.
        std::snprintf(line, sizeof line, "%010" PRId64 " 00000 %c \n", offsets_[num],
                      offsets_[num] != 0 ? 'n' : 'f');
        fz_write_string(ctx_, output_, line);
    }
    pdf_obj* trailer = pdf_new_dict(ctx_, doc, 3);
    fz_try(ctx_) {
        pdf_dict_put_int(ctx_, trailer, PDF_NAME(Size), length);
        // Only these two keys are carried over from doc's trailer, as references to objects
        // written above.
        for (pdf_obj* key : {PDF_NAME(Root), PDF_NAME(Info)}) {
            pdf_obj* value = pdf_dict_get(ctx_, pdf_trailer(ctx_, doc), key);
            if (value != nullptr) {
                pdf_dict_put(ctx_, trailer, key, value);
            }
        }
        fz_write_string(ctx_, output_, "trailer\n");
        pdf_print_obj(ctx_, output_, trailer, 1, 0);
        char end[48];
        std::snprintf(end, sizeof end, "\nstartxref\n%" PRId64 "\n%%%%EOF\n", table);
        fz_write_string(ctx_, output_, end);
        // Closing flushes what the output may still buffer, so it comes before the direct writes
        // to the file.
        fz_close_output(ctx_, output_);
    }
    fz_always(ctx_) {
        pdf_drop_obj(ctx_, trailer);
    }
    fz_catch(ctx_) {
        fz_rethrow(ctx_);
    }
    char version[4];
    // A version of 17 gives "1.7" and 20 gives "2.0": always three characters, so the patch moves
    // no offset.
    fz_snprintf(version, sizeof version, "%d.%d", doc->version / 10 % 10, doc->version % 10);
    if (std::fseek(state_.file, kVersionOffset, SEEK_SET) != 0 ||
        std::fwrite(version, 1, 3, state_.file) != 3 || std::fseek(state_.file, 0, SEEK_END) != 0) {
        fz_throw(ctx_, FZ_ERROR_GENERIC, "cannot write the output file");
    }
}

} // namespace kpdfr
