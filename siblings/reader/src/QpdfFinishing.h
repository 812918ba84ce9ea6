// The file structures MuPDF 1.21 cannot write well, made by libqpdf from MuPDF's output.
//
// MuPDF writes no object streams, and the hint tables of its linearized files are read past their end
// by other readers. So a document that needs either is written by MuPDF as a plain file first, and
// libqpdf reads those bytes and writes them again with object streams or linearized (or both). Stream
// data passes through unchanged; only object streams are new, compressed when the other streams are.
#pragma once

#include <cstddef>
#include <string>

namespace kpdfr {

struct QpdfFinishing {
    bool linearize;
    bool objectStreams;
    bool compressObjectStreams;
    // Opens an encrypted file; its encryption is kept.
    const char* password;
};

// 0 with the new file in out; 1 when memory ran out, 805 when libqpdf could not read or write the file,
// 806 when the module with libqpdf's code cannot be loaded (see QpdfModule.h). Nothing is printed. Object
// streams raise the PDF version to 1.5. An unencrypted file gets an /ID computed from its content, so the
// same input gives the same bytes.
int FinishWithQpdf(const unsigned char* bytes, size_t length, const QpdfFinishing& finishing,
                   std::string& out);

} // namespace kpdfr
