#pragma once

// The font program writers the font embedding uses: everything here works on the caller's font bytes,
// reports a FontProgramStatus and never throws.
//   WriteTrueTypeSubset  - FontFile2 programs from TrueType faces (collections by face index)
//   FindCffData, WriteCffSubset - FontFile3 /Type1C and /CIDFontType0C programs from CFF faces
//   ConvertType1ToCff    - FontFile3 /Type1C programs from Type 1 fonts
//   ReadEmbeddingPermission, ReadCffFaceInfo, ReadType1FaceInfo - what the font dictionaries need to know

#include "CffSubsetWriter.h"
#include "FontProgramQueries.h"
#include "FontProgramStatus.h"
#include "TrueTypeSubsetWriter.h"
#include "Type1ToCffConverter.h"
