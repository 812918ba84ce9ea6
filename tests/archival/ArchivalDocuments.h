// Documents that use every feature of the writer, for the archival rule checker.
#pragma once

#include "ArchivalChecker.h"

#include <kestrelpdf/kestrelpdf.h>

#include <string>
#include <vector>

namespace archivaltest {

inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kTexGyreHeros =
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf";
inline const char* const kNimbusSansT1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
inline const char* const kNotoSansCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The configuration of an archival writer of the output type, with a title and the extra keys.
std::string ArchivalConfig(int pdfOutputType, const std::string& extraKeys = "");

// The bytes of a font file; the file must exist.
const std::string& FontBytes(const char* path);

// Every annotation subtype the writer knows that the output type allows, with non-ASCII strings,
// opacity and colours; each as one JSON object of the "annot" array.
std::vector<std::string> AnnotationsOfEveryKind(int pdfOutputType);

// A document of every feature at one output type: image pages with a writer-wide image watermark
// (an RGBA PNG with transparency), a page of text in a TrueType, an OpenType CFF, a Type 1 and a CJK
// collection face, paths with opacity, a placed image with "alt" text, a host-held RGBA image
// watermark, a text watermark page, and every allowed annotation subtype. Host messages go to
// HostMessages() of the writer harness.
std::string EveryFeatureDocument(int pdfOutputType);

} // namespace archivaltest
