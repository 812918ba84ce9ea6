// The module that holds the code on libqpdf (libkestrelpdfr-qpdf.so, beside the reader library).
//
// libqpdf and what it links (GnuTLS among them) take some 3 MB of every process that maps them, and
// only reader documents written linearized or with object streams need them. So that code is a
// module of its own, loaded the first time it is needed (QpdfFinishing).
#pragma once

#include <cstddef>

extern "C" {

struct KpdfrQpdfRequest {
    int linearize;
    int objectStreams;
    int compressObjectStreams;
    const char* password; // opens an encrypted file
};

// 0 after take(context, file, length) got the new file; 1 when memory ran out, 805 when libqpdf could
// not read or write the file. Throws nothing.
typedef int (*KpdfrQpdfRewriteFunction)(const unsigned char* bytes, size_t length,
                                        const KpdfrQpdfRequest* request, void* context,
                                        void (*take)(void* context, const char* file, size_t length));
}

namespace kpdfr {

constexpr const char* kQpdfModuleFile = "libkestrelpdfr-qpdf.so";
constexpr const char* kQpdfRewriteSymbol = "KpdfrQpdfRewrite";

} // namespace kpdfr
