/*
 * Turns a library result code into one line for the user, pairing fixed words with the number
 * itself.
 */
#include "ResultWords.h"

#include <kestrelpdf/kestrelpdf.h>

namespace kpdf {

// The switch only picks the words and the single return adds the number, so PDF_OK gives "success"
// followed by its value in brackets. A new code needs its own case here to get words of its own.
std::string ResultWords(int code) {
    const char* words = "unknown failure";
    switch (code) {
    case PDF_OK:
        words = "success";
        break;
    case PDF_ERR_NO_MEMORY:
        words = "not enough memory";
        break;
    case PDF_ERR_INVALID_ARGUMENT:
        words = "invalid argument";
        break;
    case PDF_ERR_IMAGE_LOAD:
        words = "the image cannot be decoded";
        break;
    case PDF_ERR_FILE_OPEN:
        words = "the file cannot be opened";
        break;
    case PDF_ERR_WRITER:
        words = "the PDF could not be written";
        break;
    case PDF_ERR_BIT_DEPTH:
        words = "the bit depth does not suit the compression";
        break;
    case PDF_ERR_PDF_VERSION:
        words = "the PDF version is too low for the compression";
        break;
    case PDF_ERR_ENCODE:
        words = "the image could not be encoded";
        break;
    case PDF_ERR_COMPRESSION:
        words = "unknown compression";
        break;
    case PDF_ERR_ANNOTATION:
        words = "the annotation is not valid";
        break;
    case PDF_ERR_FONT:
        words = "no font could be found";
        break;
    case PDF_ERR_COLOUR_CLUSTER:
        words = "the colour-clustering compressor failed";
        break;
    case PDF_ERR_READ_DAMAGED:
        words = "not a PDF, or damaged beyond repair";
        break;
    case PDF_ERR_READ_PASSWORD:
        words = "a password is needed, or the password is wrong";
        break;
    case PDF_ERR_READ_PAGE_RANGE:
        words = "page out of range";
        break;
    case PDF_ERR_READ_RENDER:
        words = "the page could not be rendered";
        break;
    case PDF_ERR_READ_WRITE:
        words = "the output could not be written";
        break;
    case PDF_ERR_READ_UNSUPPORTED:
        words = "not supported";
        break;
    // A code without a case keeps the words set at the start, and its number still tells it apart
    // from other unknown codes.
    default:
        break;
    }
    // The conversion to std::string is needed: a plain character pointer cannot be joined to a
    // literal with a plus sign.
    return std::string(words) + " (" + std::to_string(code) + ")";
}

} // namespace kpdf
