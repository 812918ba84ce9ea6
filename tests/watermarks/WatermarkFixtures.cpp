/*
 * Builds PNG and DIB images byte by byte and feeds DIBs to the writer as image pages. PNG stores
 * its numbers high byte first and a DIB low byte first, hence the two number helpers. The PNG
 * functions share PutChunk and Deflated, and AddImagePages passes its list to the supply callback
 * through a Supply.
 */
#include "WatermarkFixtures.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The length counts the data alone, while the CRC covers type and data. An empty IEND therefore
// has length 0 and a CRC over its four letters.
void PutChunk(std::string& png, const char* type, const std::string& data) {
    PutBigEndian(png, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    PutBigEndian(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                  static_cast<uInt>(body.size()))));
}

std::string Deflated(const std::string& bytes) {
    // compressBound gives the largest size the result can take; compress then sets packedSize to
    // the real one, and the string is cut to it.
    uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()));
    packed.resize(packedSize);
    return packed;
}

struct Supply {
    // Points to the caller's list, which must outlive the CreatePageFromImageDIB call.
    const std::vector<std::string>* dibs;
};

int SupplyDib(void* userData, void** buffer, size_t* size, BufferAllocator allocator, unsigned,
              unsigned index) {
    // The index is used as it comes, so it must stay below the count given to
    // CreatePageFromImageDIB.
    const std::string& dib = (*static_cast<Supply*>(userData)->dibs)[index];
    if (allocator(buffer, dib.size()) != 0)
        return 1;
    std::memcpy(*buffer, dib.data(), dib.size());
    *size = dib.size();
    return 0;
}

} // namespace

std::string SolidPng(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                     unsigned char a) {
    std::string rows;
    for (int y = 0; y < height; ++y) {
        // PNG puts a filter byte before each row; 0 leaves the row's bytes unfiltered.
        rows += '\0';
        for (int x = 0; x < width; ++x)
            rows += std::string{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b),
                                static_cast<char>(a)};
    }
    const std::string packed = Deflated(rows);
    std::string header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    header += std::string{8, 6, 0, 0, 0}; // 8 bits, RGBA, deflate, no filter method, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    return png;
}

std::string WithIccProfile(const std::string& png, const std::string& profile) {
    std::string chunk;
    // The explicit length of 9 keeps both zero bytes after the 7 letters.
    PutChunk(chunk, "iCCP", std::string("profile\0\0", 9) + Deflated(profile)); // name, end of name, deflate
    // IHDR takes 4 + 4 + 13 + 4 = 25 bytes, so the profile goes in at offset 33, ahead of IDAT as
    // PNG requires.
    const size_t afterHeader = 8 + 25;                                          // signature, IHDR
    return png.substr(0, afterHeader) + chunk + png.substr(afterHeader);
}

std::string WhiteDib(int width, int height) {
    // DIB rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16, a
    // width of 8 takes exactly 24.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    std::string dib;
    PutLittleEndian(dib, 40, 4);
    PutLittleEndian(dib, static_cast<uint32_t>(width), 4);
    PutLittleEndian(dib, static_cast<uint32_t>(height), 4);
    // One plane, then 24 bits per pixel, then 0 for uncompressed.
    PutLittleEndian(dib, 1, 2);
    PutLittleEndian(dib, 24, 2);
    PutLittleEndian(dib, 0, 4);
    PutLittleEndian(dib, static_cast<uint32_t>(rowBytes * height), 4);
    PutLittleEndian(dib, 2835, 4); // 72 dpi
    PutLittleEndian(dib, 2835, 4);
    PutLittleEndian(dib, 0, 4);
    PutLittleEndian(dib, 0, 4);
    dib += std::string(static_cast<size_t>(rowBytes) * height, '\xff');
    return dib;
}

int AddImagePages(PdfWriter* writer, const std::vector<std::string>& dibs) {
    Supply supply{&dibs};
    return CreatePageFromImageDIB(writer, &supply, static_cast<unsigned>(dibs.size()), SupplyDib);
}
