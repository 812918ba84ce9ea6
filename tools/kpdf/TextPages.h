#pragma once

#include "ImageInput.h"
#include "PageSizes.h"

#include <kestrelocr/Recogniser.h>
#include <kestrelpdf/kestrelpdf.h>

#include <string>
#include <vector>

namespace kpdf {

// How kpdf images makes pages with a text layer.
struct TextPageOptions {
    // Recognise each page, or (hocr not empty) place the text of an hOCR file, or of the folder's
    // NAME.hocr for each input NAME.ext.
    kestrelocr::Settings recognition;
    std::string hocr;
    int jobs = 1;         // pages decoded and recognised at once
    int compression = 0;  // a PDF_COMPRESSION_* code
    bool jpegAsIs = true; // JPEG inputs go to the library as they are (it embeds them or not)
    bool layers = false;  // colour and grey images split into layers (--mrc)
    int assumedDpi = 300;
    PageSize fixed; // 0 x 0: each page takes its image's size
    bool quiet = false;
};

// The pages of the inputs, in order, each its image under its invisible text. Returns the exit status:
// 0, or that of the failure it printed (the writer is then released).
int MakeTextPages(PdfWriter* writer, std::vector<Input>& inputs, const TextPageOptions& options);

struct InputPages;
struct DecodedPage;

// Writes one page: the decoded image in its box (or on the page it makes) under its text. Returns the
// library's result.
int WriteTextPage(PdfWriter* writer, const TextPageOptions& options, const InputPages& input,
                  const DecodedPage& decoded, const kestrelocr::PageText& text);

// The number of cores the process may run on.
int UsableCores();

} // namespace kpdf
