/*
 * Reads a writer's JSON configuration and, separately, the document information. ReadConfiguration
 * runs one small reader per group of keys over shared settings, and their order matters: later
 * readers fall back on, raise or override what earlier ones stored. Most unusable values are
 * passed over and leave the setting as it was; a bad password or language tag, or archival output
 * with encryption, stops the reading. The returned text names the problem and is empty on success.
 */
#include "interface/Configuration.h"

#include "base/HostLog.h"
#include "base/JsonText.h"
#include "base/Utf8Text.h"
#include "base/VersionText.h"
#include "engine/PdfTextString.h"
#include "interface/WriterInstance.h"

#include <kestrelpdf/kestrelpdf.h>

#include <algorithm>

namespace kestrel {

namespace {

using json::Member;

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// Only raises: with atLeast 15, version 14 becomes 15 and 17 stays 17.
void RaiseVersion(WriterSettings& settings, int atLeast) {
    settings.pdfVersion = std::max(settings.pdfVersion, atLeast);
}

// Accepts an integer or, failing that, text, and keeps the result only from 10 to 17. It assigns
// instead of raising, so it has to run before the readers that call RaiseVersion, or it could undo
// their minimum.
void ReadVersion(const Json::Value& root, WriterSettings& settings) {
    const Json::Value& value = Member(root, "version");
    std::optional<int> version = json::Integer(value);
    if (!version)
        if (auto text = json::String(value))
            version = VersionFromText(*text);
    if (version && InRange(*version, 10, 17))
        settings.pdfVersion = *version;
}

void ReadCompression(const Json::Value& root, WriterSettings& settings) {
    auto compression = json::Integer(Member(root, "compression"));
    if (!compression)
        return;
    // The key keeps two codes of its own: 1 for CCITT G4 and 4 for JBIG2.
    constexpr int kConfigurationCcittG4 = 1, kConfigurationJbig2 = 4;
    int code = *compression == kConfigurationCcittG4 ? PDF_COMPRESSION_CCITT_G4
               : *compression == kConfigurationJbig2 ? PDF_COMPRESSION_JBIG2
                                                     : *compression;
    static const int kAccepted[] = {PDF_COMPRESSION_AUTO, PDF_COMPRESSION_CCITT_G4, PDF_COMPRESSION_LZW,
                                    PDF_COMPRESSION_JPEG, PDF_COMPRESSION_JPEG2000, PDF_COMPRESSION_JBIG2};
    // An integer that is no accepted code selects automatic compression instead of keeping the
    // earlier setting; only a missing or non-integer key does that.
    if (std::find(std::begin(kAccepted), std::end(kAccepted), code) == std::end(kAccepted))
        code = PDF_COMPRESSION_AUTO;
    settings.compression = code;
    // JBIG2 streams came with PDF 1.4 and JPEG 2000 streams with PDF 1.5, so a lower configured
    // version is raised.
    if (code == PDF_COMPRESSION_JBIG2)
        RaiseVersion(settings, 14);
    if (code == PDF_COMPRESSION_JPEG2000)
        RaiseVersion(settings, 15);
}

// Returns whether "quality" was accepted.
bool ReadQuality(const Json::Value& root, WriterSettings& settings) {
    // Relies on ReadCompression having run: for the other compressions the key is not even looked
    // at.
    const int compression = settings.compression;
    if (compression != PDF_COMPRESSION_AUTO && compression != PDF_COMPRESSION_JPEG &&
        compression != PDF_COMPRESSION_JPEG2000)
        return false;
    auto quality = json::Integer(Member(root, "quality"));
    if (quality && InRange(*quality, 0, 100)) {
        settings.quality = *quality;
        return true;
    }
    // JPEG and JPEG 2000 get a default here, while automatic compression keeps the quality it had.
    // The result is still false, so ReadDocCompressor does not mistake a default for a value the
    // configuration gave.
    if (compression == PDF_COMPRESSION_JPEG)
        settings.quality = 80;
    else if (compression == PDF_COMPRESSION_JPEG2000)
        settings.quality = 40;
    return false;
}

void ReadJbig2Lossy(const Json::Value& root, WriterSettings& settings) {
    if (auto lossy = json::Boolean(Member(root, "jbig2Lossy")))
        settings.jbig2Lossy = *lossy;
}

void ReadPageType(const Json::Value& root, WriterSettings& settings) {
    auto pageType = json::Integer(Member(root, "pageType"));
    if (!pageType)
        return;
    // Width and height in points, indexed by pageType: 2 is A4 upright (595 x 842), 3 the same on
    // its side, and so on in pairs. Rows 0 and 1 only fill the index, as type 1 brings its own
    // size.
    static const int kSizes[10][2] = {{0, 0},      {0, 0},     {595, 842}, {842, 595},  {842, 1191},
                                      {1191, 842}, {612, 792}, {792, 612}, {612, 1008}, {1008, 612}};
    if (*pageType == 1) {
        auto width = json::Number(Member(root, "pageWidth"));
        auto height = json::Number(Member(root, "pageHeight"));
        const Json::Value& rawWidth = Member(root, "pageWidth");
        const Json::Value& rawHeight = Member(root, "pageHeight");
        // Both sides must be present and positive, or neither is stored. The sign is tested on the
        // raw numbers, so a small positive size that converts to 0 is raised to one point instead
        // of being refused.
        if (width && height && rawWidth.asDouble() > 0 && rawHeight.asDouble() > 0) {
            settings.pageWidth = std::max(*width, 1);
            settings.pageHeight = std::max(*height, 1);
        }
    } else if (InRange(*pageType, 2, 9)) {
        settings.pageWidth = kSizes[*pageType][0];
        settings.pageHeight = kSizes[*pageType][1];
    }
}

void ReadJpegMode(const Json::Value& root, WriterSettings& settings) {
    auto mode = json::Number(Member(root, "jpegMode"));
    // Any other number, 0 included, leaves jpegMode unchanged.
    if (mode && (*mode == 1 || *mode == 2))
        settings.jpegMode = *mode;
}

void ReadDefaultResolution(const Json::Value& root, WriterSettings& settings) {
    auto dpi = json::Integer(Member(root, "defaultResolution"));
    // PageSizeForImage divides by an image's resolution, so 0 must not get through as the default.
    if (dpi && InRange(*dpi, 1, 65535))
        settings.defaultResolution = *dpi;
}

// Runs after ReadCompression and ReadQuality, because absent compressor keys fall back on what
// those two found.
void ReadDocCompressor(const Json::Value& root, WriterSettings& settings, bool qualityAccepted) {
    const Json::Value& compressor = Member(root, "docCompressor");
    if (!compressor.isObject())
        return;
    if (auto enabled = json::Boolean(Member(compressor, "enabled")))
        settings.docCompressorEnabled = *enabled;
    // With the compressor off the remaining keys are ignored and the PDF version is not raised.
    if (!settings.docCompressorEnabled)
        return;
    RaiseVersion(settings, 15);
    if (auto sensitivity = json::Number(Member(compressor, "sensitivity"));
        sensitivity && InRange(*sensitivity, 0, 100))
        settings.clusterSensitivity = *sensitivity;
    if (auto level = json::Number(Member(compressor, "compressLevel")); level && InRange(*level, 0, 100))
        settings.clusterCompressLevel = *level;
    // An explicit code wins; without one, JPEG as the general compression selects JPEG for the
    // background too.
    if (auto background = json::Number(Member(compressor, "backgroundCompression")))
        settings.clusterBackgroundCompression = *background;
    else if (settings.compression == PDF_COMPRESSION_JPEG)
        settings.clusterBackgroundCompression = PDF_COMPRESSION_JPEG;
    if (auto bw = json::Number(Member(compressor, "bwCompression")))
        settings.clusterBwCompression = *bw;
    // The general quality stands in only when the configuration really gave one: "quality" 60
    // without "jpegQuality" or "jp2kQuality" sets both to 60. With none of the three, the cluster
    // settings keep their own values.
    if (auto jpeg = json::Number(Member(compressor, "jpegQuality")))
        settings.clusterJpegQuality = *jpeg;
    else if (qualityAccepted)
        settings.clusterJpegQuality = settings.quality;
    if (auto jp2k = json::Number(Member(compressor, "jp2kQuality")))
        settings.clusterJp2kQuality = *jp2k;
    else if (qualityAccepted)
        settings.clusterJp2kQuality = settings.quality;
}

// Absent keys keep the options as they are. ReadOutputType runs later and can turn embedFonts back
// on.
void ReadCreateOptions(const Json::Value& root, WriterOptions& options) {
    const Json::Value& create = Member(root, "createOptions");
    if (auto compress = json::Boolean(Member(create, "compressStreams")))
        options.compressStreams = *compress;
    if (auto embed = json::Boolean(Member(create, "embedFonts")))
        options.embedFonts = *embed;
}

// The RC4 and AES-128 handlers take passwords in PDFDocEncoding, as readers convert what is typed.
std::string ReadPassword(const Json::Value& encrypt, const char* key, std::string& password) {
    const auto text = json::String(Member(encrypt, key));
    // A missing password is no error: the empty text means success and the stored password stays.
    if (!text)
        return {};
    const auto encoded = PdfDocEncodingFromUTF8(*text);
    // Refused rather than replaced, since a silently altered password would no longer match what
    // the user types.
    if (!encoded)
        return std::string("\"") + key + "\" has a character that PDFDocEncoding cannot hold";
    password = *encoded;
    return {};
}

std::string ReadEncryptOptions(const Json::Value& root, EncryptionOptions& encryption) {
    const Json::Value& encrypt = Member(root, "encryptOptions");
    if (auto enabled = json::Boolean(Member(encrypt, "enabled")))
        encryption.enabled = *enabled;
    // Flags and passwords are read only when encryption is on, so an unusable password in a
    // disabled block is no error.
    if (!encryption.enabled)
        return {};
    if (auto flags = json::Unsigned(Member(encrypt, "userPermissionFlags")))
        encryption.userPermissionFlags = *flags;
    std::string problem = ReadPassword(encrypt, "userPassword", encryption.userPassword);
    // The first problem is the one returned; the owner password is not read after the user
    // password failed.
    return problem.empty() ? ReadPassword(encrypt, "ownerPassword", encryption.ownerPassword) : problem;
}

void ReadLogOptions(const Json::Value& root, LogSettings& log) {
    const Json::Value& options = Member(root, "logOptions");
    if (auto useLog = json::Boolean(Member(options, "useLog")))
        log.useLog = *useLog;
    if (auto bom = json::Boolean(Member(options, "startWithBOM")))
        log.startWithBOM = *bom;
    if (auto location = json::String(Member(options, "logFileLocation")))
        log.logFileLocation = *location;
}

// A language tag as /Lang takes it (RFC 3066): a primary subtag of letters, then subtags of letters and
// digits, each of one to eight characters.
bool IsLanguageTag(const std::string& text) {
    // Length of the current subtag. The loop runs one step past the end of the text, so the last
    // subtag is closed by the same branch as one followed by a hyphen.
    size_t subtag = 0;
    bool primary = true;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '-') {
            // Catches empty text and a leading, trailing or doubled hyphen: "en-US" passes, "en-"
            // and "en--US" do not.
            if (subtag == 0)
                return false;
            subtag = 0;
            primary = false;
            continue;
        }
        // The cast matters because isalpha and isdigit are undefined for negative char values.
        const unsigned char character = static_cast<unsigned char>(text[i]);
        // Fails on a subtag's ninth character and on a digit in the primary subtag, as in "e1-US".
        // The test against 127 refuses bytes that some locales count as letters.
        if (++subtag > 8 || !(std::isalpha(character) || (!primary && std::isdigit(character))) ||
            character > 127)
            return false;
    }
    return true;
}

std::string ReadLanguage(const Json::Value& root, WriterSettings& settings) {
    const auto language = json::String(Member(root, "language"));
    if (!language)
        return {};
    if (!IsLanguageTag(*language))
        return "\"language\" \"" + *language + "\" is not a language tag such as en-US";
    settings.language = *language;
    return {};
}

std::string ReadOutputType(const Json::Value& root, WriterSettings& settings, WriterOptions& options) {
    auto outputType = json::Integer(Member(root, "pdfOutputType"));
    // Without a type from 1 to 4 the output stays ordinary and none of the adjustments below
    // apply.
    if (!outputType || !InRange(*outputType, 1, 4))
        return {};
    // An archival file may not be encrypted: refusing beats handing back a file anyone can open.
    if (options.encryption.enabled)
        return "\"pdfOutputType\" " + std::to_string(*outputType) + " (archival) cannot be encrypted";
    settings.pdfOutputType = *outputType;
    // PDF/A requires embedded fonts, so this overrides a false "embedFonts" in the configuration.
    options.embedFonts = true;
    // PDF/A does not allow LZW; Flate is lossless as well, so the image is unchanged.
    if (settings.compression == PDF_COMPRESSION_LZW)
        settings.compression = PDF_COMPRESSION_FLATE;
    if (*outputType <= 2) {
        if (settings.compression == PDF_COMPRESSION_JPEG2000) {
            settings.compression = PDF_COMPRESSION_JPEG;
            // The quality read earlier was on the JPEG 2000 scale, so it goes too: JPEG 2000 at 40
            // becomes JPEG at 80.
            settings.quality = 80;
        }
        // PDF/A-1 has no JPEG 2000: layered pages keep their background in JPEG.
        if (settings.clusterBackgroundCompression == PDF_COMPRESSION_JPEG2000)
            settings.clusterBackgroundCompression = PDF_COMPRESSION_JPEG;
    } else {
        RaiseVersion(settings, 15);
    }
    return {};
}

} // namespace

// The three outputs are filled while the readers run, so after a returned problem they hold a
// partly applied configuration.
std::string ReadConfiguration(const std::string& jsonText, WriterSettings& settings, WriterOptions& options,
                              LogSettings& log) {
    std::string error;
    const auto root = json::ParseWhole(jsonText, error);
    if (!root)
        return "not valid JSON, " + error;
    if (!root->isObject())
        return "not a JSON object";
    ReadVersion(*root, settings);
    ReadCompression(*root, settings);
    // Has to follow ReadCompression and precede ReadDocCompressor, which needs to know whether the
    // quality came from the configuration.
    const bool qualityAccepted = ReadQuality(*root, settings);
    ReadJbig2Lossy(*root, settings);
    ReadPageType(*root, settings);
    ReadJpegMode(*root, settings);
    ReadDefaultResolution(*root, settings);
    ReadDocCompressor(*root, settings, qualityAccepted);
    ReadCreateOptions(*root, options);
    if (std::string problem = ReadEncryptOptions(*root, options.encryption); !problem.empty())
        return problem;
    ReadLogOptions(*root, log);
    if (std::string problem = ReadLanguage(*root, settings); !problem.empty())
        return problem;
    // Comes last because it checks the encryption options and overrides compression, cluster
    // background and font embedding, which must all be settled by now.
    return ReadOutputType(*root, settings, options);
}

void ReadDocumentInformation(const std::string& jsonText, DocumentInformation& information,
                             std::vector<std::string>& fontFolders, const DocumentDate& now) {
    const auto root = json::Parse(jsonText);
    // Unusable text leaves everything as it was, the dates included.
    if (!root || !root->isObject())
        return;
    // Both dates start from the same moment, so they agree unless the keys further down replace
    // one.
    information.creationDate = now;
    information.modDate = now;
    // Pairs each JSON key with the member it fills, so one loop serves them all. The keys are
    // case-sensitive: it is "keyWords" in the JSON.
    const std::pair<const char*, std::string*> texts[] = {
        {"author", &information.author},   {"creator", &information.creator},
        {"title", &information.title},     {"producer", &information.producer},
        {"subject", &information.subject}, {"keyWords", &information.keywords}};
    for (const auto& [key, target] : texts) {
        // A key without a string leaves its member untouched; malformed UTF-8 is logged, but the
        // converted text is still stored.
        if (auto text = json::String(Member(*root, key))) {
            if (!IsValidUtf8(*text))
                HostLog::Write("Configuration: \"%s\" is not valid UTF-8, malformed bytes became U+FFFD\n",
                               key);
            *target = PdfTextStringFromUTF8(*text);
        }
    }
    if (auto created = json::String(Member(*root, "creationDate")))
        information.creationDate = DocumentDate::FromPdfString(*created);
    if (auto modified = json::String(Member(*root, "modifiedDate")))
        information.modDate = DocumentDate::FromPdfString(*modified);
    // Folders are appended to the caller's list, so earlier entries stay; array items that are not
    // strings are skipped.
    const Json::Value& folders = Member(*root, "systemFontPath");
    if (folders.isArray())
        for (const Json::Value& folder : folders)
            if (folder.isString())
                fontFolders.push_back(folder.asString());
}

} // namespace kestrel
