// CRCodec.cpp: the codec buffer: segment reading from files and streams, gzip through zlib,
// base64 both ways, form encoding, and the codec's temporary files.
#include "foundation/CRCodec.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <zlib.h>

#include "foundation/SysText.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CReadStream.h"
#include "platform/win32/files.h"
#include "platform/win32/path_map.h"
#include "platform/win32/textmode.h"

namespace {

constexpr int kMinBlock = 8192;
// The largest read block. Sizes come from the source (a file's size, the length a server
// announces), so a block never takes more than this however large the source claims to be;
// sources above 64 MB are read in more blocks.
constexpr int kMaxBlock = 16 << 20;
// CopyStreamToFile keeps its buffer of this size on the stack, apart from the codec's own block
// size.
constexpr int kCopyBlock = 8192;

// A quarter of the size, at least 8192 and at most kMaxBlock.
int BlockSizeFor(ULONGLONG size)
{
    // A 100,000 byte source gives 25,000; one of 20,000 bytes would give 5,000 and is raised to
    // 8192. The result is narrowed to int only once it lies between the two limits.
    ULONGLONG quarter = size >> 2;
    if (quarter < static_cast<ULONGLONG>(kMinBlock))
        return kMinBlock;
    if (quarter > static_cast<ULONGLONG>(kMaxBlock))
        return kMaxBlock;
    return static_cast<int>(quarter);
}

// Opens a file for reading beside other readers, at its start, with the block size set for
// its length; false when it cannot be opened.
bool OpenSized(CFile& file, const char* path, int& blockSize)
{
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return false;
    // The length is found by seeking to the end, so the seek back below is needed before the first
    // read. If the seek answers -1, blockSize keeps the value it had.
    ULONGLONG size = file.SeekToEnd();
    if (size != static_cast<ULONGLONG>(-1))
        blockSize = BlockSizeFor(size);
    file.SeekToBegin();
    return true;
}

// A file as Fill reads it.
auto FileReader(CFile& file)
{
    return [&file](char* dst, int n) { return static_cast<int>(file.Read(dst, static_cast<UINT>(n))); };
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

// Each alphabet character's index, "=" 64, every other code 255.
struct Base64Table {
    unsigned char value[256];
    Base64Table()
    {
        std::memset(value, 255, sizeof value);
        for (int i = 0; i <= 64; ++i)
            value[static_cast<unsigned char>(kBase64[i])] = static_cast<unsigned char>(i);
    }
};
const Base64Table kDecode;

// Fills buf with up to n bytes from read(dst, count) (which answers the bytes read, 0 at the
// end, below 0 on an error), reading again after a short read. Returns the bytes read, or -1.
template <class Read>
int Fill(char* buf, int n, Read&& read)
{
    // A count below n means the source has ended, since short reads are repeated until a read
    // gives 0. The reading loops rely on this when they stop after a partly filled block. On an
    // error the bytes already placed in buf are not counted: the answer is -1 alone.
    int filled = 0;
    while (filled < n) {
        int got = read(buf + filled, n - filled);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        filled += got;
    }
    return filled;
}

} // namespace

// A negative count makes an empty segment. The allocation size is taken from len, so len must stay
// declared before data in the class, because members are initialized in declaration order. The
// extra byte is not set, so data must be read by len and not as a terminated string.
CRBufSeg::CRBufSeg(const char* bytes, int n) : len(n > 0 ? n : 0), data(new char[static_cast<size_t>(len) + 1])
{
    if (len > 0)
        std::memcpy(data, bytes, static_cast<size_t>(len));
}

CRCodec::CRCodec() : blockSize(kMinBlock), total(0)
{
}

CRCodec::~CRCodec()
{
    Clear();
}

void CRCodec::Clear()
{
    for (INT_PTR i = 0; i < segments.GetSize(); ++i)
        delete segments[i];
    segments.RemoveAll();
    total = 0;
}

// Takes ownership of the segment. Adding its length here keeps total equal to the sum of the
// lengths, which Join relies on to size its buffer.
void CRCodec::AddSegment(CRBufSeg* seg)
{
    segments.Add(seg);
    total += seg->len;
}

void CRCodec::AppendText(const char* text)
{
    if (!text)
        return;
    CRBufSeg* seg = new CRBufSeg(text, static_cast<int>(std::strlen(text)));
    segments.InsertAt(0, seg);
    total += seg->len;
}

// Works on each segment in two passes: the first counts the bytes that grow from one character to
// three, the second writes the result. "a b&c" has one such byte, so 5 + 2 + 1 bytes are allocated
// and the 7 characters "a+b%26c" are stored. A text put in front afterwards with AppendText stays
// unencoded.
void CRCodec::UrlEncode()
{
    for (INT_PTR i = 0; i < segments.GetSize(); ++i) {
        CRBufSeg* seg = segments[i];
        int count = 0;
        bool blanks = false;
        for (int j = 0; j < seg->len; ++j) {
            if (seg->data[j] == ' ')
                blanks = true;
            else if (IsUrlUnsafe(seg->data[j]))
                ++count;
        }
        if (count > 0) {
            char* encoded = new char[static_cast<size_t>(seg->len) + 2 * static_cast<size_t>(count) + 1];
            char* out = encoded;
            for (int j = 0; j < seg->len; ++j) {
                char c = seg->data[j];
                if (c == ' ')
                    *out++ = '+';
                else if (IsUrlUnsafe(c)) {
                    *out++ = '%';
                    WriteHexByte(static_cast<unsigned char>(c), out);
                } else
                    *out++ = c;
            }
            *out = 0;
            delete[] seg->data;
            seg->data = encoded;
            seg->len += 2 * count;
            total += 2 * count;
        } else if (blanks) {
            // Blanks alone do not change the length, so they are replaced without a new
            // allocation.
            for (int j = 0; j < seg->len; ++j)
                if (seg->data[j] == ' ')
                    seg->data[j] = '+';
        }
    }
}

int CRCodec::ReadStream(CReadStream* stream)
{
    if (!stream)
        return -1;
    blockSize = BlockSizeFor(stream->GetLength());
    Clear();
    auto read = [stream](char* dst, int n) { return static_cast<int>(stream->Read(dst, static_cast<UINT>(n))); };
    for (;;) {
        char* block = new (std::nothrow) char[static_cast<size_t>(blockSize)];
        if (!block) {
            Clear();
            return -1;
        }
        int got = Fill(block, blockSize, read);
        if (got <= 0) {
            delete[] block;
            break;
        }
        // Written as a subtraction because total + got could itself overflow an int.
        if (got > INT_MAX - total) {
            delete[] block;
            Clear();
            return -1;
        }
        AddSegment(new CRBufSeg(CRBufSeg::Adopt{}, block, got));
        if (got < blockSize)
            break; // the stream reported its end inside this block
    }
    return total;
}

int CRCodec::ReadFile(const char* path)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareExclusive))
        return -1;
    return ReadStream(&file);
}

void CRCodec::SetBlockSizeForFile(const char* path)
{
    CFile file;
    OpenSized(file, path, blockSize);
}

// The file is opened twice: through CFile only to choose a block size from its compressed length,
// then through zlib, which needs the mapped path. The old contents are cleared after both opens
// have succeeded. Any later failure only sets a flag, so that the handle is closed and the buffer
// emptied in one place at the end.
int CRCodec::ReadGzipFile(const char* path, int maxSize)
{
    CFile sizing;
    if (!OpenSized(sizing, path, blockSize))
        return -1;
    sizing.Close();

    std::string posix;
    if (!vt::win32::MapWindowsPath(path, posix))
        return -1;
    gzFile gz = gzopen(posix.c_str(), "rb");
    if (!gz)
        return -1;
    Clear();
    auto read = [gz](char* dst, int n) { return gzread(gz, dst, static_cast<unsigned>(n)); };
    bool failed = false;
    for (;;) {
        // With a cap, never inflate more than one byte past it.
        int want = blockSize;
        // With a cap of 10,000 and blocks of 8192, the second round has 1808 bytes left and asks
        // for 1809. Getting 1808 or fewer means the data fits; getting all 1809 brings total to
        // 10,001 and fails. total never exceeds the cap here, so want is at least 1.
        if (maxSize > 0 && maxSize - total < want)
            want = maxSize - total + 1;
        char* block = new (std::nothrow) char[static_cast<size_t>(blockSize)];
        if (!block) {
            failed = true;
            break;
        }
        int got = Fill(block, want, read);
        if (got <= 0 || got > INT_MAX - total) {
            delete[] block;
            failed = got != 0;
            break;
        }
        AddSegment(new CRBufSeg(CRBufSeg::Adopt{}, block, got));
        if (maxSize > 0 && total > maxSize) {
            failed = true;
            break;
        }
        if (got < want)
            break;
    }
    // A stream cut short shows in gzclose's answer.
    if (gzclose(gz) != Z_OK)
        failed = true;
    if (failed) {
        Clear();
        return -1;
    }
    return total;
}

int CRCodec::ReadBase64File(const char* path)
{
    CFile file;
    if (!OpenSized(file, path, blockSize))
        return -1;
    // Rounded down to a multiple of four, 10,001 to 10,000 for example, so that no group of four
    // characters is split between two blocks, each of which is decoded by itself.
    blockSize -= blockSize % 4;
    Clear();
    std::unique_ptr<char[]> text(new char[static_cast<size_t>(blockSize)]);
    auto read = FileReader(file);
    for (;;) {
        int n = Fill(text.get(), blockSize, read);
        if (n <= 0)
            break;
        // Room for the decoded bytes and the zero that Base64DecodeBlock writes after them, which
        // is not counted in the segment's length.
        char* bytes = new char[static_cast<size_t>(Base64DecodedLength(n, text.get())) + 1];
        int len = Base64DecodeBlock(reinterpret_cast<unsigned char*>(bytes), text.get(), n);
        AddSegment(new CRBufSeg(CRBufSeg::Adopt{}, bytes, len));
        if (n < blockSize)
            break;
    }
    return total;
}

int CRCodec::ReadFileBase64(const char* path)
{
    CFile file;
    if (!OpenSized(file, path, blockSize))
        return -1;
    // Rounded up to a multiple of three, 8192 to 8193, so that only the last block can end in
    // padding. A shorter group in an earlier block would put "=" in the middle of the joined text.
    blockSize = (blockSize + 2) / 3 * 3;
    Clear();
    std::unique_ptr<char[]> bytes(new char[static_cast<size_t>(blockSize)]);
    auto read = FileReader(file);
    for (;;) {
        int n = Fill(bytes.get(), blockSize, read);
        if (n <= 0)
            break;
        int encodedLength = Base64EncodedLength(n);
        if (encodedLength > INT_MAX - total) {
            Clear();
            return -1;
        }
        char* text = new char[static_cast<size_t>(encodedLength) + 1];
        Base64EncodeBlock(text, reinterpret_cast<const unsigned char*>(bytes.get()), n);
        AddSegment(new CRBufSeg(CRBufSeg::Adopt{}, text, encodedLength));
        if (n < blockSize)
            break;
    }
    return total;
}

char* CRCodec::Join(int n)
{
    if (n < 0)
        n = 0;
    char* joined = new char[static_cast<size_t>(total) + static_cast<size_t>(n)];
    char* out = joined;
    for (INT_PTR i = 0; i < segments.GetSize(); ++i) {
        const CRBufSeg* seg = segments[i];
        if (seg->len > 0) {
            std::memcpy(out, seg->data, static_cast<size_t>(seg->len));
            out += seg->len;
        }
    }
    // Clears exactly the n extra bytes, since the copies above moved out on by total in all.
    std::memset(out, 0, static_cast<size_t>(n));
    return joined;
}

char* CRCodec::GetData(int* count)
{
    if (count)
        *count = total;
    return Join(1);
}

void CRCodec::GetText(CString& out)
{
    std::string text;
    text.reserve(static_cast<size_t>(total));
    for (INT_PTR i = 0; i < segments.GetSize(); ++i) {
        const CRBufSeg* seg = segments[i];
        const void* zero = std::memchr(seg->data, 0, static_cast<size_t>(seg->len));
        if (zero) {
            text.append(seg->data, static_cast<size_t>(static_cast<const char*>(zero) - seg->data));
            break;
        }
        text.append(seg->data, static_cast<size_t>(seg->len));
    }
    out = CString(std::move(text));
}

int CRCodec::WriteGzipFile(const char* path)
{
    std::string posix;
    if (!path || !vt::win32::MapWindowsPath(path, posix))
        return -1;
    gzFile gz = gzopen(posix.c_str(), "wb");
    if (!gz)
        return -1;
    bool failed = gzsetparams(gz, Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY) != Z_OK;
    int written = 0;
    for (INT_PTR i = 0; i < segments.GetSize() && !failed; ++i) {
        const CRBufSeg* seg = segments[i];
        if (seg->len == 0)
            continue;
        // gzwrite counts uncompressed bytes, so a full write answers len, and written ends equal
        // to total.
        int n = gzwrite(gz, seg->data, static_cast<unsigned>(seg->len));
        if (n != seg->len)
            failed = true;
        else
            written += n;
    }
    // The last compressed bytes reach the file at the close: a full disk shows here.
    if (gzclose(gz) != Z_OK)
        failed = true;
    return failed ? -1 : written;
}

int CRCodec::WriteFile(const char* path, BOOL text)
{
    if (!path)
        return -1;
    int written = 0;
    if (text) {
        auto file = vt::win32::TextFile::Open(path, vt::win32::TextFile::Mode::Write);
        if (!file)
            return -1;
        for (INT_PTR i = 0; i < segments.GetSize(); ++i) {
            const CRBufSeg* seg = segments[i];
            if (!file->Write(seg->data, static_cast<size_t>(seg->len)))
                return -1;
            // Counts the bytes handed over, before text mode changes the line ends, so the result
            // is total and not the file's size.
            written += seg->len;
        }
        return file->Close() ? written : -1;
    }
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return -1;
    for (INT_PTR i = 0; i < segments.GetSize(); ++i) {
        const CRBufSeg* seg = segments[i];
        if (!file.Write(seg->data, static_cast<UINT>(seg->len)))
            return -1;
        written += seg->len;
    }
    return file.Close() ? written : -1;
}

int CopyStreamToFile(CReadStream* stream, const char* path)
{
    CFile file;
    if (!stream || !path || !file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary))
        return -1;
    char buf[kCopyBlock];
    // Wider than int so that the sum cannot overflow before it is compared with INT_MAX.
    long long written = 0;
    for (;;) {
        UINT got = stream->Read(buf, sizeof buf);
        if (got == 0)
            break;
        if (!file.Write(buf, got))
            return -1;
        written += got;
        if (written > INT_MAX)
            return -1;
    }
    return file.Close() ? static_cast<int>(written) : -1;
}

void MakeCodecTempFileName(CString& name)
{
    char folder[MAX_PATH + 1] = {};
    DWORD len = GetTempPath(sizeof folder, folder);
    char file[MAX_PATH + 1] = {};
    // GetTempPath answers the length needed when the buffer is too small, so a length above
    // MAX_PATH means folder holds no usable path. The 0 passed to GetTempFileName makes it pick a
    // unique name and create the file.
    if (len == 0 || len > MAX_PATH || GetTempFileName(folder, "RCodec", 0, file) == 0) {
        name.Empty();
        return;
    }
    name = file;
}

int Base64EncodedLength(int n)
{
    return ((n + 2) / 3) * 4;
}

int Base64EncodeBlock(char* out, const unsigned char* in, int n)
{
    // Bytes missing from the last group count as zero bits, and their characters become "=". The
    // single byte 65 gives the indexes 16 and 16, so the text is "QQ==". out needs one character
    // more than Base64EncodedLength(n) for the terminating zero.
    int o = 0;
    for (int i = 0; i < n; i += 3) {
        int left = n - i;
        unsigned b0 = in[i];
        unsigned b1 = left > 1 ? in[i + 1] : 0;
        unsigned b2 = left > 2 ? in[i + 2] : 0;
        out[o++] = kBase64[b0 >> 2];
        out[o++] = kBase64[((b0 & 3) << 4) | (b1 >> 4)];
        out[o++] = left > 1 ? kBase64[((b1 & 15) << 2) | (b2 >> 6)] : '=';
        out[o++] = left > 2 ? kBase64[b2 & 63] : '=';
    }
    out[o] = 0;
    return o;
}

int Base64DecodedLength(int n, const char* text)
{
    // Characters beyond the last whole group are ignored. For "QQ==" whole is 4, and the two
    // padding characters bring the length from 3 down to 1.
    int whole = n / 4 * 4;
    if (whole == 0)
        return 0;
    int len = n / 4 * 3;
    if (text[whole - 1] == '=') {
        --len;
        if (text[whole - 2] == '=')
            --len;
    }
    return len;
}

int Base64DecodeBlock(unsigned char* out, const char* text, int n)
{
    // Each group is decoded on its own, and its padding decides whether it gives three, two or one
    // bytes. "QQ==" has the values 16, 16, 64, 64: the first output is 16 * 4 + 1 = 65, and with
    // both y and z at 64 nothing more is written for the group.
    int o = 0;
    for (int i = 0; i + 4 <= n; i += 4) {
        unsigned w = kDecode.value[static_cast<unsigned char>(text[i])];
        unsigned x = kDecode.value[static_cast<unsigned char>(text[i + 1])];
        unsigned y = kDecode.value[static_cast<unsigned char>(text[i + 2])];
        unsigned z = kDecode.value[static_cast<unsigned char>(text[i + 3])];
        out[o++] = static_cast<unsigned char>(((w & 63) << 2) | ((x & 48) >> 4));
        if (z != 64) {
            out[o++] = static_cast<unsigned char>(((x & 15) << 4) | ((y & 60) >> 2));
            out[o++] = static_cast<unsigned char>(((y & 3) << 6) | (z & 63));
        } else if (y != 64) {
            out[o++] = static_cast<unsigned char>(((x & 15) << 4) | ((y & 60) >> 2));
        }
    }
    out[o] = 0;
    return o;
}
