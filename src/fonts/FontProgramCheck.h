#pragma once

namespace kestrel {

class FontFace;

// Whether a subset of the face's program can be written at all (tried with glyph 0). FreeType opens
// faces lazily and takes damaged tables the subset writers refuse; checking when the font is made keeps
// such a font from failing the whole document when it is finished.
bool CanWriteFontProgram(const FontFace& face);

} // namespace kestrel
