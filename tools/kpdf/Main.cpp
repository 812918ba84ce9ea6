// kpdf: makes PDF files from images and works on existing PDF files, through the kestrelpdf library.
#include "Commands.h"
#include "EngineThreads.h"

#include <kestrelpdf/kestrelpdf.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The encryption options of the commands that write PDF files of existing ones.
#define ENCRYPTION_HELP                                                                                      \
    "  ENCRYPTION: --encrypt aes|rc4 [--user-password P] [--owner-password P] [--permissions LIST]\n"        \
    "  encrypts the output (it is not encrypted without --encrypt) with AES-128 or 128-bit RC4; LIST is\n"   \
    "  none (the default), all, or print, modify, copy, annotate, fill-forms, accessibility, assemble,\n"    \
    "  print-high joined by commas, or the writer's permission flags as a number.\n"

// One row of the command table: the word that selects it, the function that gets argc and argv as
// main got them, and the text that both the general help and the command's own --help print.
struct Command {
    const char* name;
    int (*run)(int, char**);
    const char* usage;
};

// PrintHelp prints the rows in this order and main searches them, so a row is all that main needs
// to offer a new command. The usage texts are passed as arguments of "%s", not as formats, which
// is why render's can show %d and %03d with single percent signs.
const Command kCommands[] = {
    {"images", kpdf::ImagesCommand,
     "kpdf images IN... -o OUT.pdf [--compression auto|jpeg|jp2|jbig2|g4|lzw|flate] [--quality Q]\n"
     "            [--page fit|a0|a1|a2|a3|a4|a5|a6|b4|b5|letter|legal|tabloid|ledger|executive|WxH[UNIT]]\n"
     "            [--dpi N] [--jpeg-mode 0|1|2] [--pdf-version V] [--pdfa 1a|1b|2a|2b] [--title T]\n"
     "            [--author A] [--subject S] [--keywords K] [--jbig2-lossy] [--memory] [-q]\n"
     "            [--mrc [--mrc-sensitivity N] [--mrc-level N]]\n"
     "            [--ocr [--ocr-lang LANGS] [--ocr-psm N] | --hocr FILE|FOLDER] [-j N]\n"
     "  Makes one PDF page per image (every page of a multi-page TIFF, every frame of a GIF), in order.\n"
     "  Inputs: JPEG, PNG, TIFF, BMP, GIF, WebP, JPEG 2000, PBM/PGM/PPM; - reads one from the standard\n"
     "  input, -o - writes the PDF to the standard output. --compression auto (the default) takes JBIG2\n"
     "  for bilevel images, JPEG for photos and grey, LZW for palettes; flate needs --pdfa. --quality\n"
     "  (0-100) is for jpeg and jp2 (80 when not given). --jbig2-lossy draws glyphs that differ from\n"
     "  their symbol by edge noise only as the symbol (JBIG2 is lossless without it). --page fit (the "
     "default) sizes each page by the\n"
     "  image and its resolution; --dpi (default 300) is the resolution of images that give none. The\n"
     "  other sizes (NAME-landscape turns one) fit and centre the image; WxH is in pt (the default), mm,\n"
     "  cm or in. --jpeg-mode 0 embeds JPEGs without EXIF data unchanged, 1 embeds every JPEG unchanged,\n"
     "  2 re-encodes every JPEG; pages are upright by the EXIF orientation in every mode. --pdf-version\n"
     "  is 1.0 to 1.7 (default 1.5). --pdfa writes archival output. --mrc splits colour and grey scans\n"
     "  into a smooth background and sharp one-colour text layers (much smaller pages; bilevel images\n"
     "  stay as they are); --mrc-sensitivity (0-100, default 50) finds fainter strokes when higher,\n"
     "  --mrc-level (0-100, default 50) shrinks the background more when higher. --ocr lays the text\n"
     "  the OCR engine recognises (--ocr-lang, default eng, e.g. eng+deu; --ocr-psm, default 3) over each\n"
     "  page as invisible text, searchable and selectable (with any compression, --mrc and --pdfa);\n"
     "  --hocr places the text of an hOCR file (its pages in turn) or of FOLDER/NAME.hocr for each input\n"
     "  NAME.ext instead; -j N decodes and recognises on N threads (default: the usable cores), writing\n"
     "  pages in order. --memory builds the file in memory before writing it. A progress line counts\n"
     "  the pages on a terminal unless -q; a failure names the input, the library's result and why an\n"
     "  image cannot be decoded; damaged inputs and compressions that do not apply to an input are\n"
     "  noted.\n"},
    {"info", kpdf::InfoCommand,
     "kpdf info FILE [--password P]\n"
     "  Prints the page count, PDF version, what the pages contain and the document information.\n"
     "  FILE - is the standard input.\n"},
    {"render", kpdf::RenderCommand,
     "kpdf render FILE -o PATTERN [--dpi N] [--format png|jpeg|tiff] [--pages A-B] [--grey]\n"
     "            [--quality Q] [--password P] [-q]\n"
     "  Renders pages to image files. PATTERN holds %d (or %03d) for the page number; its extension\n"
     "  (.png, .jpg, .tif) chooses the format unless --format adds one. --dpi defaults to 150, --quality\n"
     "  (JPEG, 1-100) to 90. --pages takes A-B, A or A- (1-based). --grey renders grey pages. FILE - is\n"
     "  the standard input. A progress line shows on a terminal unless -q.\n"},
    {"merge", kpdf::MergeCommand,
     "kpdf merge IN.pdf... -o OUT.pdf [--password P] [ENCRYPTION]\n"
     "  Writes every page of every input, in order, to OUT.pdf. --password opens encrypted inputs.\n"
     "  An input - is the standard input, -o - the standard output.\n" ENCRYPTION_HELP},
    {"split", kpdf::SplitCommand,
     "kpdf split IN.pdf --pages A-B -o OUT.pdf [--password P] [ENCRYPTION]\n"
     "  Writes pages A to B (1-based; A- means to the end) to OUT.pdf. IN.pdf - is the standard input,\n"
     "  -o - the standard output.\n" ENCRYPTION_HELP},
    {"recompress", kpdf::RecompressCommand,
     "kpdf recompress IN.pdf -o OUT.pdf [--compression auto|jpeg|jp2|jbig2|g4] [--quality Q]\n"
     "            [--mrc [--mrc-sensitivity N] [--mrc-level N]] [--ocr [--ocr-lang LANGS] [--ocr-psm N]]\n"
     "            [-j N] [--password P] [-q]\n"
     "  Makes each page that is a scan (one upright image over the page, maybe an invisible text layer)\n"
     "  again from its own picture at its own resolution: recompressed (auto: JBIG2 for bilevel, JPEG\n"
     "  otherwise), layered with --mrc, its text layer kept or, with --ocr, recognised anew. Every other\n"
     "  page, the document information, outlines, page labels and links stay as they were.\n"},
    {"annots", kpdf::AnnotsCommand,
     "kpdf annots FILE [--page N] [--password P]\n"
     "  Prints the annotations (of page N, 1-based, or of every page) as JSON. FILE - is the standard\n"
     "  input.\n"},
};

// Prints the introduction, the usage text of each row with an empty line after it, and the rules
// shared by the commands. It writes to stdout and leaves the exit status to main, which calls it
// both for a request for help and for a missing command.
void PrintHelp() {
    std::printf("kpdf - make PDF files and work on existing ones\n\nusage: kpdf COMMAND [ARGUMENTS]\n\n");
    for (const Command& command : kCommands)
        std::printf("%s\n", command.usage);
    // This text is itself the format string, unlike the usage texts above: a percent sign added
    // here would have to be doubled.
    std::printf(
        "kpdf COMMAND --help shows the help of one command; kpdf --version the version. Options take their\n"
        "value as the next word or after =, and -- ends the options. Exit status: 0 success, 1 failure,\n"
        "2 usage.\n");
}

// --help or -h before the "--" that ends the options (a file may be called --help).
bool WantsHelp(int argc, char** argv) {
    // Starts at 2, behind the program and command names. In "kpdf info -- --help" the loop ends at
    // the "--", so the command runs and gets --help as a file name.
    for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

} // namespace

// Answers help and version itself and hands any other first word to the table. The status a
// command returns becomes the exit status of the process, so commands return 0, 1 or 2 as the help
// text promises.
int main(int argc, char** argv) {
    // Whole texts such as the help leave in one write, so a reader that stops at what it looks for
    // (grep -q) has had them all and does not break the pipe under kpdf.
    static char output[1 << 16];
    // setvbuf has to come before the first output to the stream. The buffer is static because
    // stdout is still flushed at exit, when the locals of main are gone.
    std::setvbuf(stdout, output, _IOFBF, sizeof output);
    // The test of argc comes first because argv[1] is a null pointer when no command is given, and
    // strcmp must not get one.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0) {
        PrintHelp();
        // The same help text with two meanings: plain "kpdf" is a usage error and gives 2, while
        // "kpdf help" did what was asked and gives 0.
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("kpdf (kestrelpdf) %s\n", KESTRELPDF_VERSION_STRING);
        return 0;
    }
    // The name has to match in full and in case: "mer" or "Merge" finds no row and falls through
    // to the error below.
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) != 0)
            continue;
        // Looked for before the command parses its arguments, so "kpdf split --help" works without
        // the file and the options that split insists on.
        if (WantsHelp(argc, argv)) {
            std::printf("%s", command.usage);
            return 0;
        }
        // Gets the whole command line before the command starts its work. Help, version and
        // unknown words return without reaching it.
        kpdf::LimitEngineThreads(argc, argv);
        return command.run(argc, argv);
    }
    // The message goes to stderr, so a reader of stdout gets nothing that could pass for a result.
    std::fprintf(stderr, "kpdf: unknown command \"%s\" (see kpdf --help)\n", argv[1]);
    return 2;
}
