// DrawingCodePage.h: the string values of a drawing as UTF-8: code page, escapes and carets.
//
// A drawing of format AC1018 or older keeps its strings in the code page its header names
// ($DWGCODEPAGE: "ANSI_1252", "ANSI_1251", "DOS850" ...), writes a character that code page
// lacks as "\U+XXXX", and a character of a double-byte code page as "\M+NXXXX" (N names the
// code page, XXXX are its two bytes). Drawings of AC1021 and later are UTF-8 and carry neither
// escape. Every version writes control characters in caret form ("^J" a line feed, "^@" a zero
// byte) and a caret as "^ " (other writers leave a caret bare where it would not read as one:
// a bare caret is read as itself).
//
// The file is split into groups on its raw bytes (no byte of a code page's character is a line
// feed), and each string value is read on its own: its bytes to UTF-8, then its escapes and
// carets in one pass, so that an escaped line feed stays inside its value. No byte of a value is
// refused: a byte the code page lacks is read as the character of the same number (U+0081 for
// 0x81, as Windows reads them). Where the whole text of an older drawing is well-formed UTF-8
// and holds a character beyond ASCII (many programs write older formats so whatever their header
// says), and no character that only pairs of code-page bytes make (a C1 control, a letter of the
// scripts of U+0700 to U+08FF: "ß±" of ANSI_1252 is U+07F1), its strings are read as UTF-8,
// decided once for the file. A text written anew in such a drawing is written in escapes
// (\U+XXXX), which read the same whether a reader follows the header or the text; never as
// UTF-8 under a header that names a code page. Conversion is done by iconv (glibc), which has every code
// page a drawing names; its Johab's 0x5C (the won sign there) is read as the backslash it is in
// the drawings' Johab.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vt::arx {

// The iconv name of a drawing's code page name, compared without case ("ANSI_1250" gives
// "CP1250"); "UTF-8" for the names of UTF-8; false when the name is not one a drawing gives.
bool IconvNameOfCodePage(const std::string& dwgCodePage, std::string& iconvName);

// Every code page name a drawing may give that is read here, as IconvNameOfCodePage knows them.
std::vector<std::string> CodePageNames();

// Whether a drawing of this $ACADVER keeps its strings in its code page: AC1018 and older.
// A drawing that names no version is taken as UTF-8, as this reader always took it.
bool KeepsStringsInCodePage(const std::string& acadver);

// Whether `text` is well-formed UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF,
// no C1 control nor a character of U+0700 to U+08FF) and holds at least one character of more
// than one byte.
bool IsUtf8BeyondAscii(std::string_view text);

// The string values of one drawing as UTF-8.
class DrawingText {
public:
    DrawingText() = default;
    ~DrawingText();
    DrawingText(const DrawingText&) = delete;
    DrawingText& operator=(const DrawingText&) = delete;

    // Prepares reading the drawing whose whole text is `text`, of `version` ($ACADVER, "" when
    // it names none), naming `dwgCodePage` ("" when it names none: ANSI_1252; a name not known
    // here is read as ANSI_1252 too, and note() says so). False with `error` when the code
    // page cannot be read here.
    bool open(std::string_view text, const std::string& version, const std::string& dwgCodePage, std::string& error);
    // The same for a drawing known to be read as UTF-8 (`utf8`, as readsUtf8() answered for it)
    // or not: a save writes the strings of a drawing read so in the form they were read in.
    // False with `error` also where the code page cannot write the characters of carets and
    // escapes as themselves (every code page a drawing names can).
    bool open(const std::string& version, const std::string& dwgCodePage, bool utf8, std::string& error);

    // Whether the drawing's strings are UTF-8 (its format's, or an older drawing whose whole
    // text is UTF-8, or whose code page is UTF-8).
    bool readsUtf8() const { return m_utf8; }
    // Whether ASCII is read as itself (every code page but a few).
    bool keepsAscii() const { return m_utf8 || m_keepsAscii; }

    // What the user is told of the reading of the drawing's texts ("" when nothing): that the
    // code page it names is not known.
    const std::string& note() const { return m_note; }

    // One string value as the file holds it, as UTF-8 with its escapes and carets decoded.
    std::string value(std::string_view raw) const;

    // A string value (UTF-8) as this drawing's file holds it, such that value() reads it back
    // and no line feed ends it early, whatever the code page: control characters in caret form
    // and every caret as "^ "; in a drawing of a code page, the value in it, as "\U+XXXX" (a
    // pair of them beyond U+FFFF) a character it lacks, one whose bytes it reads as another
    // (DOS864 reads 0x25 as U+066A) or hold a control byte, and a backslash that would begin an
    // escape as "\U+005C".
    std::string encode(std::string_view utf8) const;
    // The same in ASCII alone, read as the same value whether the file is read as UTF-8 or in
    // its code page: every other character as "\U+XXXX" (a byte that begins no character of
    // UTF-8 as the character of its number).
    std::string encodeAscii(std::string_view utf8) const;
    // Whether a reader takes the drawing whose whole text is `file` in the form its strings were
    // written in: an older drawing is read as UTF-8 where its whole text is well-formed UTF-8
    // holding a character beyond ASCII, else in its code page, whatever it was written in.
    bool takenAsWritten(std::string_view file) const;
    // The same, told whether the whole text is well-formed UTF-8 holding a character beyond ASCII.
    bool takenAsWritten(bool fileIsUtf8BeyondAscii) const { return !m_escapes || m_pageIsUtf8 || m_utf8 == fileIsUtf8BeyondAscii; }

private:
    bool openAs(const std::string& version, const std::string& dwgCodePage, std::string_view text, int utf8,
                std::string& error);
    std::string toUtf8(std::string_view raw) const;
    std::string encodeAs(std::string_view utf8, bool ascii) const;
    // Whether the byte `c` (ASCII) reads as the character c in the drawing's code page, and in
    // the form its strings are read in.
    bool pageReadsAsItself(unsigned char c) const
    {
        return m_pageIsUtf8 || (m_bytes[c].size() == 1 && static_cast<unsigned char>(m_bytes[c][0]) == c);
    }
    bool readsAsItself(unsigned char c) const { return m_utf8 || pageReadsAsItself(c); }
    // The bytes of one character (UTF-8) in the code page, "" when it has none that reads back
    // as that character.
    std::string fromUtf8(std::string_view character) const;

    bool m_escapes = false;  // "\U+XXXX" and "\M+NXXXX" are decoded (an older drawing)
    bool m_utf8 = true;      // the bytes are UTF-8 already
    bool m_pageIsUtf8 = true; // the code page is UTF-8 (or the format's strings are)
    bool m_table = false;    // a code page of one byte a character: m_bytes holds each
    bool m_keepsAscii = true;
    std::string m_readAs = "UTF-8"; // or the iconv name of the code page
    std::string m_bytes[256];
    void* m_cd = nullptr;    // iconv descriptor of a code page of more bytes a character
    // For encode, made at its first need: the iconv descriptor from UTF-8 to a code page of
    // more bytes a character, or the byte of each character of a code page of one.
    mutable void* m_toCodePage = nullptr;
    mutable std::map<std::string, char> m_byteOf;
    std::string m_note;
};

// `text` with "\U+XXXX" (a pair of surrogates as one character) and "\M+NXXXX" (the character
// of double-byte code page N: 1 Japanese 932, 2 Traditional Chinese 950, 3 Korean 949, 4 Johab,
// 5 Simplified Chinese 936) decoded; an escape that gives no character (a zero, a lone
// surrogate, bytes that are not exactly one character of the code page) is kept as written.
// DrawingText::value decodes these and carets ("^@" to "^_" the control characters 0x00 to
// 0x1F, "^ " a caret, any other caret as written) in one pass from the left.
std::string DecodeUnicodeEscapes(std::string_view text);

// A string value as a file of the current format holds it: control characters in caret form,
// and every caret as "^ ".
std::string EncodeCarets(std::string_view text);

} // namespace vt::arx
