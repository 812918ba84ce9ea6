// kpdf: makes PDF files from images and works on existing PDF files, through the kestrelpdf library.
#include "Commands.h"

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

struct Command {
    const char* name;
    int (*run)(int, char**);
    const char* usage;
};

const Command kCommands[] = {
    {"images", kpdf::ImagesCommand,
     "kpdf images IN... -o OUT.pdf [--compression auto|jpeg|jp2|jbig2|g4|lzw|flate] [--quality Q]\n"
     "            [--page fit|a4|a4-landscape|a3|letter|legal|WxH] [--jpeg-mode 0|1|2] [--pdf-version V]\n"
     "            [--pdfa 1a|1b|2a|2b] [--title T] [--author A] [--subject S] [--keywords K] [--memory] "
     "[-q]\n"
     "            [--mrc [--mrc-sensitivity N] [--mrc-level N]]\n"
     "  Makes one PDF page per image (every page of a multi-page TIFF, every frame of a GIF), in order.\n"
     "  Inputs: JPEG, PNG, TIFF, BMP, GIF, WebP, JPEG 2000, PBM/PGM/PPM. --compression auto (the default)\n"
     "  takes JBIG2 for bilevel images, JPEG for photos and grey, LZW for palettes; flate needs --pdfa.\n"
     "  --quality (0-100) is for jpeg and jp2 (80 when not given). --page fit (the default) sizes each\n"
     "  page by the image and its resolution; the other sizes fit and centre the image; WxH is in points.\n"
     "  --jpeg-mode 0 embeds JPEGs without EXIF data unchanged, 1 embeds every JPEG unchanged, 2 re-encodes\n"
     "  every JPEG; pages are upright by the EXIF orientation in every mode. --pdf-version is 1.0 to 1.7\n"
     "  (default 1.5). --pdfa writes archival output. --mrc splits colour and grey scans into a smooth\n"
     "  background and sharp one-colour text layers (much smaller pages; bilevel images stay as they\n"
     "  are); --mrc-sensitivity (0-100, default 50) finds fainter strokes when higher, --mrc-level\n"
     "  (0-100, default 50) shrinks the background more when higher. --memory builds the file in\n"
     "  memory before writing it. A progress line shows on a terminal unless -q; a failure names the\n"
     "  input, the library's result and why an image cannot be decoded; damaged inputs and compressions\n"
     "  that do not apply to an input are noted.\n"},
    {"info", kpdf::InfoCommand,
     "kpdf info FILE [--password P]\n"
     "  Prints the page count, PDF version, what the pages contain and the document information.\n"},
    {"render", kpdf::RenderCommand,
     "kpdf render FILE -o PATTERN [--dpi N] [--format png|jpeg|tiff] [--pages A-B] [--grey]\n"
     "            [--quality Q] [--password P] [-q]\n"
     "  Renders pages to image files. PATTERN holds %d (or %03d) for the page number; its extension\n"
     "  (.png, .jpg, .tif) chooses the format unless --format adds one. --dpi defaults to 150, --quality\n"
     "  (JPEG) to 90. --pages takes A-B, A or A- (1-based). --grey renders grey pages. A progress line\n"
     "  shows on a terminal unless -q.\n"},
    {"merge", kpdf::MergeCommand,
     "kpdf merge IN.pdf... -o OUT.pdf [--password P] [ENCRYPTION]\n"
     "  Writes every page of every input, in order, to OUT.pdf. --password opens encrypted "
     "inputs.\n" ENCRYPTION_HELP},
    {"split", kpdf::SplitCommand,
     "kpdf split IN.pdf --pages A-B -o OUT.pdf [--password P] [ENCRYPTION]\n"
     "  Writes pages A to B (1-based; A- means to the end) to OUT.pdf.\n" ENCRYPTION_HELP},
    {"annots", kpdf::AnnotsCommand,
     "kpdf annots FILE [--page N] [--password P]\n"
     "  Prints the annotations (of page N, 1-based, or of every page) as JSON.\n"},
};

void PrintHelp() {
    std::printf("kpdf - make PDF files and work on existing ones\n\nusage: kpdf COMMAND [ARGUMENTS]\n\n");
    for (const Command& command : kCommands)
        std::printf("%s\n", command.usage);
    std::printf(
        "kpdf COMMAND --help shows the help of one command. Exit status: 0 success, 1 failure, 2 usage.\n");
}

bool WantsHelp(int argc, char** argv) {
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0) {
        PrintHelp();
        return argc < 2 ? 2 : 0;
    }
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) != 0)
            continue;
        if (WantsHelp(argc, argv)) {
            std::printf("%s", command.usage);
            return 0;
        }
        return command.run(argc, argv);
    }
    std::fprintf(stderr, "kpdf: unknown command \"%s\" (see kpdf --help)\n", argv[1]);
    return 2;
}
