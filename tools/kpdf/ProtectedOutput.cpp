/*
 * Reads the encryption options and writes PDF files by them. ReadProtection has to run first, as
 * it fills the settings that WriteProtected goes by. Without encryption the caller's function
 * writes straight to the output; with it, the function writes a plain temporary file, which
 * Protect then merges into a new encrypted document.
 */
#include "ProtectedOutput.h"

#include "JsonString.h"
#include "StandardStreams.h"
#include "TemporaryFile.h"

#include <kestrelpdf/kestrelpdf.h>

#include <cstdlib>
#include <sstream>
#include <utility>

namespace kpdf {

// Merge and split add these to the options they accept, and ReadProtection goes through them to
// find one given without --encrypt.
const char* const kProtectionOptions[4] = {"--encrypt", "--user-password", "--owner-password",
                                           "--permissions"};

namespace {

// The writer's permission bits by the names the manual gives them.
const std::pair<const char*, unsigned> kPermissions[] = {
    {"print", 0x4},        {"modify", 0x8},          {"copy", 0x10},      {"annotate", 0x20},
    {"fill-forms", 0x100}, {"accessibility", 0x200}, {"assemble", 0x400}, {"print-high", 0x800}};

// Each name adds its bit: "print,copy" is 0x4 and 0x10, so 0x14, and "all" comes to 0xF3C. A name
// given twice changes nothing. After an unknown name flags may hold a part of the list, so it
// counts only when the result is true.
bool ParsePermissions(const std::string& text, unsigned& flags) {
    if (text == "none") {
        flags = 0;
        return true;
    }
    if (text == "all") {
        flags = 0;
        for (const auto& [name, bit] : kPermissions)
            flags |= bit;
        return true;
    }
    flags = 0;
    std::istringstream names(text);
    std::string name;
    while (std::getline(names, name, ',')) {
        bool known = false;
        for (const auto& [word, bit] : kPermissions)
            if (name == word) {
                flags |= bit;
                known = true;
            }
        if (!known)
            return false;
    }
    // An empty text yields no name, so the loop accepts it without a look; it is refused here.
    return !text.empty();
}

// Keeps the version as an integer of tenths, 1.7 as 17. The added half rounds, because a product
// such as 1.7 * 10 need not be exact in a double.
void TakeVersion(void* userData, double version, const char*, const char*, const char*, const char*,
                 const char*, const char*, const char*, const char*) {
    *static_cast<int*>(userData) = static_cast<int>(version * 10 + 0.5);
}

// The version the algorithm needs, as the writer ties them: AES-128 from 1.6, 128-bit RC4 in 1.4 and 1.5.
int VersionFor(const Protection& protection, int version) {
    if (protection.aes)
        return version < 16 ? 16 : version;
    // With RC4 the version can also go down: a 1.7 input comes out as 1.5, a 1.3 one as 1.4.
    return version < 14 ? 14 : version > 15 ? 15 : version;
}

// The passwords go through JsonString, so a quote or backslash in one cannot end its string early
// and change the configuration.
std::string DocumentJson(const Protection& protection, int version) {
    return "{\"version\": " + std::to_string(VersionFor(protection, version)) +
           ", \"encryptOptions\": {\"enabled\": true, \"userPassword\": " + JsonString(protection.user) +
           ", \"ownerPassword\": " + JsonString(protection.owner) +
           ", \"userPermissionFlags\": " + std::to_string(protection.permissions) + "}}";
}

int Protect(const Protection& protection, const std::string& plain, const std::string& output) {
    std::string bytes, reason;
    if (!ReadInput(plain, bytes, reason))
        return PDF_ERR_FILE_OPEN;
    // Stands when the call below does not report a version.
    int version = 17;
    GetPDFInfoFromPDFStream(&version, reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()), nullptr, TakeVersion);
    PdfReaderDocument* document = PDFCore_Init();
    if (document == nullptr)
        return PDF_ERR_NO_MEMORY;
    // Each step runs only after the one before succeeded, and the first failure is the code
    // returned. No step returns early, so the document is destroyed on every path.
    int code = PDFCore_CreateDocument(document, DocumentJson(protection, version).c_str());
    if (code == PDF_OK)
        code = PDFCore_MergePdfPages(document, plain.c_str(), nullptr, -1);
    if (code == PDF_OK)
        code = PDFCore_WriteDocument(document, output.c_str(), 0);
    PDFCore_Destroy(document);
    return code;
}

} // namespace

std::string ReadProtection(const Arguments& arguments, Protection& protection) {
    const auto algorithm = arguments.Value("--encrypt");
    protection.wanted = algorithm.has_value();
    if (!protection.wanted) {
        // Without this a password given alone would have no effect and the output would be
        // readable by anyone.
        for (const char* option : kProtectionOptions)
            if (arguments.Value(option))
                return std::string(option) + " needs --encrypt aes or --encrypt rc4";
        return {};
    }
    if (*algorithm != "aes" && *algorithm != "rc4")
        return "--encrypt is aes (AES-128) or rc4 (128-bit RC4)";
    protection.aes = *algorithm == "aes";
    protection.user = arguments.Value("--user-password").value_or("");
    protection.owner = arguments.Value("--owner-password").value_or("");
    if (const auto permissions = arguments.Value("--permissions")) {
        char* end = nullptr;
        // Base 0 takes decimal, hexadecimal and octal, so 20, 0x14 and 024 are the same flags. The
        // text must be used up to its end and fit 32 bits; anything else is tried as names.
        const unsigned long number = std::strtoul(permissions->c_str(), &end, 0);
        if (!permissions->empty() && *end == 0 && number <= 0xFFFFFFFFul)
            protection.permissions = static_cast<unsigned>(number);
        else if (!ParsePermissions(*permissions, protection.permissions))
            return "--permissions is a number, none, all, or names joined by commas (print, modify, copy, "
                   "annotate, fill-forms, accessibility, assemble, print-high)";
    }
    return {};
}

int WriteProtected(const Protection& protection, const std::string& output,
                   const std::function<int(const std::string& path)>& write) {
    if (!protection.wanted)
        return write(output);
    // Lives until the return below, so the plain file is there while Protect reads it.
    TemporaryFile plain;
    if (plain.Path().empty())
        return PDF_ERR_READ_WRITE;
    const int code = write(plain.Path());
    // A failed write returns its own code, and Protect does not run on what it left.
    return code == PDF_OK ? Protect(protection, plain.Path(), output) : code;
}

} // namespace kpdf
