#pragma once

#include <string>

#include "engine/encryption/EncryptionHelper.h"

namespace kestrel::test {

// The text of the Info dictionary's /Title (object 5) and the page's content stream (object 4).
extern const char* const kMinimalPdfTitle;
extern const char* const kMinimalPdfContent;

// A one-page PDF whose title and content stream are encrypted by helper, which must have been started
// with fileIdentifier as the first /ID string: enough for an independent reader to open and decrypt.
std::string MinimalEncryptedPdf(EncryptionHelper& helper, const std::string& pdfVersion,
                                const std::string& fileIdentifier);

} // namespace kestrel::test
