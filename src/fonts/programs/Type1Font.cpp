/*
 * Builds a Type1Font by scanning for known names instead of running the PostScript.
 * ReadType1FontFile first splits and decrypts the file; one Type1Parser then scans the clear text
 * for the font name, encoding and font dictionary, and a second scans the private part for hint
 * values, subroutines and glyphs, both writing into the same Type1Font. Inside a parser, Next and
 * a one-token PushBack let a reader hand a token it cannot use to the loop that called it. A lenIV
 * entry affects only charstrings read after it.
 */
#include "Type1Font.h"

#include "FontProgramGuard.h"
#include "PostScriptScanner.h"
#include "Type1Decryption.h"
#include "Type1FontFile.h"

#include <set>

namespace kestrel::fontprograms {

namespace {

using Kind = PostScriptToken::Kind;

constexpr size_t kMaxEntries = 65535;
constexpr int kDefaultLenIV = 4;
constexpr double kMaxCharstringLength = 65535;

const std::set<std::string>& FontDictKeys() {
    static const std::set<std::string> keys = {
        "FontBBox",     "FontMatrix",        "PaintType",         "version", "Notice",
        "Copyright",    "FullName",          "FamilyName",        "Weight",  "ItalicAngle",
        "isFixedPitch", "UnderlinePosition", "UnderlineThickness"};
    return keys;
}

// lenIV is collected with the hint entries because LenIV looks it up in privateDict while
// charstrings are read; Subrs and CharStrings are absent since ParsePrivate handles them itself.
const std::set<std::string>& PrivateDictKeys() {
    static const std::set<std::string> keys = {
        "BlueValues",    "OtherBlues", "FamilyBlues", "FamilyOtherBlues", "BlueScale", "BlueShift",
        "BlueFuzz",      "StdHW",      "StdVW",       "StemSnapH",        "StemSnapV", "ForceBold",
        "LanguageGroup", "lenIV"};
    return keys;
}

class Type1Parser {
public:
    Type1Parser(ByteSpan text, Type1Font& font) : scanner_(text), font_(font) {}

    FontProgramStatus ParseClearText();
    FontProgramStatus ParsePrivate();

private:
    PostScriptToken Next();
    // Holds a single token, so a second call before Next would overwrite the first.
    void PushBack(PostScriptToken token) { pending_ = std::move(token), hasPending_ = true; }
    Type1Value ReadValue();
    void ReadEncoding();
    FontProgramStatus ReadSubrs();
    FontProgramStatus ReadCharStrings();
    FontProgramStatus ReadCharstring(size_t length, std::vector<uint8_t>& out);
    int LenIV() const;

    PostScriptScanner scanner_;
    Type1Font& font_;
    PostScriptToken pending_;
    bool hasPending_ = false;
};

PostScriptToken Type1Parser::Next() {
    if (hasPending_) {
        hasPending_ = false;
        return std::move(pending_);
    }
    return scanner_.Next();
}

// Returns an empty value when the next token cannot start one, and puts that token back for the
// caller's loop. Booleans become 1 or 0, so /isFixedPitch true gives numbers {1}.
Type1Value Type1Parser::ReadValue() {
    Type1Value value;
    PostScriptToken token = Next();
    if (token.kind == Kind::Number) {
        value.numbers.push_back(token.number);
    } else if (token.kind == Kind::String || token.kind == Kind::Name) {
        value.text = token.text;
    } else if (token.kind == Kind::Word && (token.text == "true" || token.text == "false")) {
        value.numbers.push_back(token.text == "true" ? 1 : 0);
    } else if (token.kind == Kind::OpenArray || token.kind == Kind::OpenProc) {
        // Square brackets and braces are read alike. The first token that is not a number ends the
        // list and, unless it closes the array, goes back to the caller.
        for (token = Next(); token.kind == Kind::Number && value.numbers.size() < kMaxEntries;
             token = Next()) {
            value.numbers.push_back(token.number);
        }
        if (token.kind != Kind::CloseArray && token.kind != Kind::CloseProc) {
            PushBack(std::move(token));
        }
    } else {
        PushBack(std::move(token));
    }
    return value;
}

void Type1Parser::ReadEncoding() {
    PostScriptToken token = Next();
    // A lone word names a predefined encoding, and one other than StandardEncoding leaves the code
    // list empty. A custom encoding starts with some other token, such as the number in 256 array.
    if (token.kind == Kind::Word) {
        font_.standardEncoding = token.text == "StandardEncoding";
        return;
    }
    font_.standardEncoding = false;
    for (; token.kind != Kind::End && !(token.kind == Kind::Word && token.text == "def"); token = Next()) {
        if (token.kind != Kind::Word || token.text != "dup") {
            continue;
        }
        // For dup 65 /A put this stores the pair 65 and A. When the pattern does not match, the
        // second token goes back, as it may be the def that ends the loop.
        PostScriptToken code = Next();
        PostScriptToken name = Next();
        if (code.kind == Kind::Number && name.kind == Kind::Name && code.number >= 0 && code.number <= 255) {
            font_.encoding.emplace_back(static_cast<uint8_t>(code.number), name.text);
        } else {
            PushBack(std::move(name));
        }
    }
}

// Nesting is ignored: a key is matched wherever it occurs, which also finds the entries of the
// FontInfo dictionary, and a later dictionary entry replaces an earlier one. Only a missing
// FontName is an error.
FontProgramStatus Type1Parser::ParseClearText() {
    for (PostScriptToken token = Next(); token.kind != Kind::End; token = Next()) {
        if (token.kind != Kind::Name) {
            continue;
        }
        if (token.text == "FontName") {
            font_.fontName = ReadValue().text;
        } else if (token.text == "Encoding") {
            ReadEncoding();
        } else if (FontDictKeys().count(token.text) != 0) {
            font_.fontDict[token.text] = ReadValue();
        }
    }
    return font_.fontName.empty() ? FontProgramStatus::Malformed : FontProgramStatus::Ok;
}

int Type1Parser::LenIV() const {
    auto found = font_.privateDict.find("lenIV");
    if (found == font_.privateDict.end() || found->second.numbers.empty()) {
        return kDefaultLenIV;
    }
    return ClampToInt32(found->second.numbers[0]);
}

FontProgramStatus Type1Parser::ReadCharstring(size_t length, std::vector<uint8_t>& out) {
    // Taking this token through Next also empties the pushback slot. Binary reads from scanner_
    // directly and would pass over a token still pending.
    PostScriptToken readData = Next(); // RD or -|
    ByteSpan bytes;
    if (readData.kind != Kind::Word || !scanner_.Binary(length, bytes)) {
        return FontProgramStatus::Truncated;
    }
    int lenIV = LenIV();
    // A negative lenIV means the charstrings are stored unencrypted; testing it first also keeps
    // the cast to size_t from turning it into a huge skip.
    if (lenIV < 0) {
        out.assign(bytes.data, bytes.data + bytes.size);
    } else {
        out = DecryptType1(bytes, kCharstringKey, static_cast<size_t>(lenIV));
    }
    return FontProgramStatus::Ok;
}

FontProgramStatus Type1Parser::ReadSubrs() {
    PostScriptToken count = Next();
    // Written as a negated >= so that NaN is refused too, before the cast to size_t.
    if (count.kind != Kind::Number || !(count.number >= 0) || count.number > kMaxEntries) {
        return FontProgramStatus::Malformed;
    }
    font_.subrs.resize(static_cast<size_t>(count.number));
    for (size_t read = 0; read < font_.subrs.size();) {
        PostScriptToken token = Next();
        // Fewer entries than the count are accepted: the unread subroutines stay empty, and a name
        // such as /CharStrings goes back for ParsePrivate.
        if (token.kind == Kind::End || token.kind == Kind::Name) {
            PushBack(std::move(token));
            return FontProgramStatus::Ok;
        }
        if (token.kind != Kind::Word || token.text != "dup") {
            continue;
        }
        PostScriptToken index = Next();
        PostScriptToken length = Next();
        if (index.kind != Kind::Number || length.kind != Kind::Number || !(index.number >= 0) ||
            index.number >= font_.subrs.size() || !(length.number >= 0) ||
            length.number > kMaxCharstringLength) {
            return FontProgramStatus::Malformed;
        }
        FontProgramStatus status = ReadCharstring(static_cast<size_t>(length.number),
                                                  font_.subrs[static_cast<size_t>(index.number)]);
        if (status != FontProgramStatus::Ok) {
            return status;
        }
        ++read;
    }
    return FontProgramStatus::Ok;
}

FontProgramStatus Type1Parser::ReadCharStrings() {
    PostScriptToken count = Next();
    if (count.kind != Kind::Number || count.number < 0 || count.number > kMaxEntries) {
        return FontProgramStatus::Malformed;
    }
    // The declared count is only range-checked; the word end closes the loop. Words such as dict,
    // dup and begin before the first glyph are passed over because only a name opens an entry.
    for (PostScriptToken token = Next();; token = Next()) {
        if (token.kind == Kind::End) {
            return FontProgramStatus::Truncated; // the dictionary never closed: glyphs would be missing
        }
        if (token.kind == Kind::Word && token.text == "end") {
            break;
        }
        if (token.kind != Kind::Name) {
            continue;
        }
        PostScriptToken length = Next();
        if (length.kind != Kind::Number || !(length.number >= 0) || length.number > kMaxCharstringLength) {
            return FontProgramStatus::Malformed;
        }
        std::vector<uint8_t> charstring;
        FontProgramStatus status = ReadCharstring(static_cast<size_t>(length.number), charstring);
        if (status != FontProgramStatus::Ok) {
            return status;
        }
        font_.charStrings.emplace_back(token.text, std::move(charstring));
        if (font_.charStrings.size() > kMaxEntries) {
            return FontProgramStatus::ResourceExceeded;
        }
    }
    return font_.charStrings.empty() ? FontProgramStatus::Malformed : FontProgramStatus::Ok;
}

FontProgramStatus Type1Parser::ParsePrivate() {
    for (PostScriptToken token = Next(); token.kind != Kind::End; token = Next()) {
        if (token.kind != Kind::Name) {
            continue;
        }
        FontProgramStatus status = FontProgramStatus::Ok;
        if (token.text == "Subrs") {
            status = ReadSubrs();
        } else if (token.text == "CharStrings") {
            // Returning here makes CharStrings the last thing read; running out of tokens without
            // meeting it is Malformed.
            return ReadCharStrings();
        } else if (PrivateDictKeys().count(token.text) != 0) {
            font_.privateDict[token.text] = ReadValue();
        }
        if (status != FontProgramStatus::Ok) {
            return status;
        }
    }
    return FontProgramStatus::Malformed;
}

} // namespace

FontProgramStatus ParseType1Font(ByteSpan file, Type1Font& font) {
    // Clears what an earlier call left, since the parsers append to encoding and charStrings.
    font = Type1Font();
    return RunGuarded([&] {
        Type1FontFile parts;
        FontProgramStatus status = ReadType1FontFile(file, parts);
        if (status != FontProgramStatus::Ok) {
            return status;
        }
        status = Type1Parser(ByteSpan(parts.clearText.data(), parts.clearText.size()), font).ParseClearText();
        if (status != FontProgramStatus::Ok) {
            return status;
        }
        return Type1Parser(ByteSpan(parts.privatePart.data(), parts.privatePart.size()), font).ParsePrivate();
    });
}

} // namespace kestrel::fontprograms
