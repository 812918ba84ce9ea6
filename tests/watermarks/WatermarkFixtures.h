#pragma once

#include <kestrelpdf/kestrelpdf.h>

#include <string>
#include <vector>

// A PNG of one RGBA colour, made here so the tests need no image files.
std::string SolidPng(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                     unsigned char a);
// The PNG with an iCCP chunk of the profile after its header.
std::string WithIccProfile(const std::string& png, const std::string& profile);
// A white 24-bit packed DIB (40-byte header) of the size at 72 dpi.
std::string WhiteDib(int width, int height);
// Writes one image page per DIB through CreatePageFromImageDIB; the result of that call.
int AddImagePages(PdfWriter* writer, const std::vector<std::string>& dibs);
