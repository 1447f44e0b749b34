// CRCodec.h: the codec buffer, a growable byte buffer made of separately allocated segments.
//
// It fills itself from a file or an open stream (raw, through a gzip decoder, through a base64
// decoder or encoder), form-encodes its bytes in place, puts a text in front of them, hands
// them out joined or as text, and writes them to a plain or a gzip file. The portal client
// uses it for gzip replies and for form-encoded, base64 upload bodies.
//
// The contents are the segments' valid bytes in array order; total is their count; zero bytes
// are ordinary content. Every reading operation clears the buffer first, but only once its
// source is open: a source that cannot be opened gives -1 and leaves the contents as they
// were. Buffers handed out (Join, GetData) are allocated with new[] and freed by the caller
// with delete[]. Contents are limited to what an int counts (2 GB); a source that would go
// beyond that, or beyond a caller's cap, gives -1 and an empty buffer.
//
// A codec is used by one thread at a time.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class CReadStream;

// One segment: len valid bytes at data (owned; the allocation may be larger than len).
class CRBufSeg {
public:
    // Copies len bytes.
    CRBufSeg(const char* bytes, int n);
    // Adopts a buffer allocated with new[] (at least len bytes).
    struct Adopt {};
    CRBufSeg(Adopt, char* buffer, int n) : len(n), data(buffer) {}
    ~CRBufSeg() { delete[] data; }
    CRBufSeg(const CRBufSeg&) = delete;
    CRBufSeg& operator=(const CRBufSeg&) = delete;

    int len;
    char* data;
};

class CRCodec {
public:
    CRCodec();
    ~CRCodec();
    CRCodec(const CRCodec&) = delete;
    CRCodec& operator=(const CRCodec&) = delete;

    // Frees every segment; total becomes 0 (blockSize stays).
    void Clear();
    // Copies the text (without its terminator) into a new segment placed FIRST, ahead of the
    // current contents.
    void AppendText(const char* text);
    // Form-encodes the contents in place: ASCII letters and digits stay, a blank becomes "+",
    // every other byte "%" and two upper-case hexadecimal digits.
    void UrlEncode();

    // Clears, then reads the stream to its end (a read of 0 bytes). Returns total, or -1 for
    // a null stream (contents kept).
    int ReadStream(CReadStream* stream);
    // Reads a file raw. Returns total, or -1 when it cannot be opened.
    int ReadFile(const char* path);
    // Reads a gzip file decompressed (a file that is not gzip is read as it is). maxSize,
    // when above 0, caps the inflated size. Returns total, or -1 when the file cannot be
    // opened, the data is corrupt or truncated, or the cap is passed (then the buffer is
    // left empty).
    int ReadGzipFile(const char* path, int maxSize = 0);
    // Reads a file of base64 text and keeps the decoded bytes. Returns total or -1.
    int ReadBase64File(const char* path);
    // Reads a file raw and keeps its base64 encoding. Returns total (the encoded length) or -1.
    int ReadFileBase64(const char* path);

    // A new buffer of total + n bytes: the contents, then n zero bytes (delete[] it).
    char* Join(int n);
    // Join(1): a zero-terminated copy; *count (when given) receives total.
    char* GetData(int* count = nullptr);
    // out := the contents up to the first zero byte (or all of them).
    void GetText(CString& out);

    // Writes the contents gzip-compressed. Returns the bytes taken by the compressor (total),
    // or -1 when the file cannot be created or a write fails.
    int WriteGzipFile(const char* path);
    // Creates or truncates the file, in text mode (line ends written as CR LF) when text is
    // TRUE, else in binary mode, and writes the contents. Returns the bytes written, or -1
    // when the file cannot be created or a write fails.
    int WriteFile(const char* path, BOOL text);

    int blockSize;                                  // bytes per read block; 8192 at first
    int total;                                      // bytes held
    CTypedPtrArray<CPtrArray, CRBufSeg*> segments;  // in content order; owned

private:
    void AddSegment(CRBufSeg* seg);
    // Works out blockSize from a file's size: a quarter of it, at least 8192.
    void SetBlockSizeForFile(const char* path);
};

// Creates or truncates the file and copies the stream into it in reads of 8192 bytes until a
// read returns 0. Returns the bytes written, or -1 when the file cannot be created or a write
// fails.
int CopyStreamToFile(CReadStream* stream, const char* path);

// name := a new, empty file in the user's temporary folder, made exclusively (readable and
// writable by its owner only) with the prefix "RCodec"; empty when none could be made. The
// caller deletes the file when done.
void MakeCodecTempFileName(CString& name);

// Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
int Base64EncodedLength(int n);
// Encodes n bytes into Base64EncodedLength(n) characters and a terminating zero; returns the
// count of characters.
int Base64EncodeBlock(char* out, const unsigned char* in, int n);
// The byte count that n characters of text decode to, from the padding of its last whole
// group of four (never below 0).
int Base64DecodedLength(int n, const char* text);
// Decodes the whole groups of four among n characters (Base64DecodedLength(n, text) + 1
// bytes of room); returns the bytes written.
int Base64DecodeBlock(unsigned char* out, const char* text, int n);
