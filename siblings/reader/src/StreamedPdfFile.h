// A new document written to its file while it is being assembled.
//
// MuPDF writes a document in one go, from every object in memory at once; a merge of large files would
// hold all their pages' contents and annotations. Here objects that are done go to the file as soon as
// they are, and leave the document: their xref entries become free, so that nothing reads them again as
// what they were. What is left is written at the end, with the cross-reference table and the trailer.
// The file is a plain one (no encryption, no object streams), its streams as they were made.
#pragma once

#include "FileOutput.h"

#include <mupdf/pdf.h>

#include <cstdint>
#include <cstdio>

namespace kpdfr {

class StreamedPdfFile {
public:
    StreamedPdfFile(fz_context* ctx, std::FILE* file) : ctx_(ctx), state_{file, 0} {}
    ~StreamedPdfFile();
    StreamedPdfFile(const StreamedPdfFile&) = delete;
    StreamedPdfFile& operator=(const StreamedPdfFile&) = delete;

    // All raise MuPDF errors; call inside fz_try. Begin comes first, once.
    void Begin();
    // Writes every stream object made in doc since the last call (or Begin): nothing changes a stream
    // object once it is made.
    void WriteNewStreams(pdf_document* doc);
    // Writes object num of doc now; the caller knows that nothing changes or reads it any more.
    void WriteObject(pdf_document* doc, int num);
    // Writes what is left of doc, the table and the trailer, with doc's version in the header.
    void Finish(pdf_document* doc);

private:
    void Remember(int num, int64_t offset);

    fz_context* ctx_;
    FileOutputState state_;
    fz_output* output_ = nullptr;
    int64_t* offsets_ = nullptr; // by object number; 0: not written
    int capacity_ = 0;
    int scanned_ = 1; // objects below this were looked at by WriteNewStreams
};

} // namespace kpdfr
