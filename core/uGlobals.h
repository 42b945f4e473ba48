// Process-wide services, shared types, PDF lexical helpers and string codecs of the library.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/DecodeLimits.h"
#include "platform/Exception.h"
#include "platform/Streams.h"

namespace vx {

// PDF data: bytes, one byte a character. Text that leaves the library: UTF-16.
using AnsiString = std::string;
// Empties S and gives its storage back: assigning an empty string keeps the capacity.
inline void FreeString(AnsiString& S) { AnsiString().swap(S); }

enum class TLumarexStatus : uint16_t {
  lxOK = 0,
  lxGenericError = 1,
  lxInvalidParameter = 2,
  lxOutOfMemory = 3,
  lxAborted = 4,
  lxFileNotFound = 5,
  lxUnknownError = 6,
  lxCantLoadPageDict = 7,
};

// Non-zero suppresses the message box of the error reporter. 1 from load.
extern std::atomic<int32_t> SilentMode;

// The error reporter: shows Msg captioned "vexlarion error" unless silent mode is on.
// Never throws. The byte-string form reads Msg in the ANSI code page (Windows-1252).
void ShowError(const std::u16string& msg);
void ShowError(std::string_view msg);
// True when a message passed to ShowError now would reach the host hook or stderr.
bool ErrorShown();

// Base of the library's exceptions (vx::Exception, platform/Exception.h). The message is kept as
// bytes (ANSI code page).

// A text that is not a number of the expected form (a bad hexadecimal pair, for instance).
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// ---------------------------------------------------------------------------------------------
// Shared records and enumerations

enum class TPdfColorSpace : uint16_t {
  csUnknown,
  csDeviceGray,
  csDeviceRGB,
  csDeviceCMYK,
  csCalGray,
  csCalRGB,
  csLab,
  csICCBased,
  csIndexed,
  csPattern,
  csSeparation,
  csDeviceN,
};

// What one content walk produces.
enum class TRasterizerMode : uint16_t { rmRendering, rmTextExtraction, rmImageExtraction };

// Rendering target kind.
enum class TRasterizerDestLog : uint16_t { rdlUnknown, rdlGpFlateImage, rdlDC, rdlMetaFile, rdlGPBitmap };

// Device the rendering is meant for.
enum class TRasterizerDestDev : uint16_t { rddDontCare, rddForScreen, rddForPrinter };

// Text output format.
enum class TTextExtractionOption : uint16_t { teWords, teWordsAndPositions, teWordsAndPositionsAndFonts };

struct TPointF {
  float X = 0;
  float Y = 0;
};

struct TRectF {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
};

// A page box.
struct TPDFBox {
  float BoxLeft = 0;
  float BoxRight = 0;
  float BoxTop = 0;
  float BoxBottom = 0;
};

// A colour as four bytes in this memory order.
struct TARGBColorByte {
  uint8_t Alpha = 0;
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
};

using TSingleArray = std::vector<float>;
using TAnsiStringArray = std::vector<AnsiString>;

// ---------------------------------------------------------------------------------------------
// Character classes (plain byte comparisons, no locale)

// NUL, TAB, LF, FF, CR and space.
constexpr bool IsPDFWhiteSpace(unsigned char c) {
  return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}
// TAB, LF, CR and space (no NUL, no FF).
constexpr bool IsWhite(unsigned char c) { return c == 9 || c == 10 || c == 13 || c == 32; }
constexpr bool IsEOL(unsigned char c) { return c == 10 || c == 13; }
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Digits and '.', no sign characters.
constexpr bool IsNumChar(unsigned char c) { return IsDigit(c) || c == '.'; }
constexpr bool IsHexDigit(unsigned char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// ( ) < > [ ] / % { }
constexpr bool IsPDFDelimiter(unsigned char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '/' ||
         c == '%' || c == '{' || c == '}';
}
constexpr bool IsWhiteOrDelimiter(unsigned char c) { return IsPDFWhiteSpace(c) || IsPDFDelimiter(c); }

// ---------------------------------------------------------------------------------------------
// Position scanners. Pos is 1-based; Length(S) + 1 is the end. Each returns true when Pos moved.
// White space is the six-byte PDF set throughout.

bool SkipWhiteSpace(std::string_view S, int64_t& Pos);
// Stops on the first LF (or on the CR of a CR LF pair that this call passed over).
bool SkipWhiteSpaceToEOL(std::string_view S, int64_t& Pos);
// Stops just after the first LF passed over.
bool SkipWhiteSpaceAfterEOL(std::string_view S, int64_t& Pos);
// Token: the non-white bytes passed over.
bool ReadUntilWhiteSpace(std::string_view S, int64_t& Pos, AnsiString& Token);
// Over a raw buffer whose first byte is position 1; EndPos is the first position not examined.
// Skips white space and '%' comments (up to, not including, the next LF or CR).
void SkipWhiteAndComments(int64_t& Pos, int64_t EndPos, const char* Buffer);
inline void SkipWhiteAndComments(int64_t& Pos, int64_t EndPos, const unsigned char* Buffer) {
  SkipWhiteAndComments(Pos, EndPos, reinterpret_cast<const char*>(Buffer));
}

// ---------------------------------------------------------------------------------------------
// Splitters: each shortens S.

// Deletes leading bytes until a digit or '.', never the last byte (strings of length < 2 stay).
void StripToNumber(AnsiString& S);
// StripToNumber, then cuts the leading run of digits and '.' (never the last byte) into Number.
void ExtractLeadingNumber(AnsiString& S, AnsiString& Number);
// Cuts the first white-space delimited token ("obj" before "<<", "[" or "/") into Token.
void ExtractFirstToken(AnsiString& S, AnsiString& Token);

// ---------------------------------------------------------------------------------------------
// Searching

// 1-based position of the right-most Sub that begins at or before Start (Start outside 1..Length(S)
// means Length(S)); 0 when none, when Sub is empty or when Start < Length(Sub).
int64_t LastPos(std::string_view Sub, std::string_view S, int64_t Start);
// Index of the first item equal to S with ASCII letters case-folded; -1 when none.
int32_t IndexOfAnsiString(std::string_view S, std::span<const std::string_view> Items);
inline int32_t IndexOfAnsiString(std::string_view S, std::initializer_list<std::string_view> Items) {
  return IndexOfAnsiString(S, std::span<const std::string_view>(Items.begin(), Items.size()));
}
// Cuts Text at the first Separator: Head before it, Tail after it, both trimmed of bytes <= 32.
// Without the separator Head is the trimmed Text and Tail is empty.
void SplitKeyValue(std::string_view Text, char Separator, AnsiString& Tail, AnsiString& Head);

// ---------------------------------------------------------------------------------------------
// Numbers and geometry. Text is read and written with '.' whatever the process locale.
//
// Accepted number text: [spaces][+|-](digits[.[digits]] | .digits)[(e|E)[+|-]digits][spaces].

// 0.0 when S is not a number or lies outside the single-precision range.
float PDFStrToFloat(std::string_view S);
// As PDFStrToFloat, reporting failure instead; Value is untouched on failure.
bool PDFTryStrToFloat(std::string_view S, float& Value);
// The leading [sign]digits of S ('12.5' gives 12, '7 0 R' gives 7); 0 when S does not begin with
// a number. Values beyond the 32-bit range clamp.
int32_t PDFStrToInt(std::string_view S);

// General decimal form with up to 15 significant digits, as numbers are written into PDF text:
// 612 gives "612", 0.1f widened gives "0.100000001490116", 1e-6 gives "1E-6", 1e20 "1E20".
// Non-finite values give "0".
AnsiString PDFFloatToStr(double Value);
// Fixed form with the given number of decimals (0 to 20): (1.5, 6) gives "1.500000".
AnsiString PDFFloatToStrF(double Value, int Decimals);
// Shortest decimal text that reads back as the same single-precision value: 0.1f gives "0.1".
AnsiString PDFFloatToShortStr(float Value);

// Decimal text left-padded with '0' to at least 10 digits (123 gives "0000000123").
AnsiString IntToStr10(int64_t N);
// The four bytes of N, most significant first.
void IntToBytesBE(uint32_t N, unsigned char (&Bytes)[4]);

inline TPointF MakePointF(float X, float Y) { return TPointF{X, Y}; }
inline TRectF MakeRectF(float Left, float Top, float Right, float Bottom) {
  return TRectF{Left, Top, Right, Bottom};
}
// Swaps Left/Right when Left > Right and Top/Bottom when Top > Bottom.
TRectF NormalizeRectF(const TRectF& R);

// ---------------------------------------------------------------------------------------------
// String codecs (pure functions, thread-safe)

// The ASCII85Decode filter; "" when the data lacks its "~>" terminator. Output stops at
// MaxOutput bytes, which is reported.
AnsiString ASCII85Decode(std::string_view Data, size_t MaxOutput = kMaxDecodedStreamSize);
// The ASCIIHexDecode filter and the reader of <hex> strings. Throws EConvertError on a pair that
// is not hexadecimal (letters G to Z).
AnsiString ASCIIHexDecode(std::string_view Data);
// The ASCIIHexDecode filter of a stream: white space is skipped and the data ends at '>' or at
// the first byte that is not a hexadecimal digit (reported); an odd last digit is followed by 0.
AnsiString DecodeASCIIHexStream(std::string_view Data);
// Resolves the backslash escapes of a literal string body.
AnsiString UnescapePDFString(std::string_view S);
// The literal string body for S (without the outer parentheses).
AnsiString EscapePDFString(std::string_view S);
// A name's bytes with #xx escapes where needed (without the leading '/').
AnsiString EncodePDFName(std::string_view S);
// Resolves #xx escapes; a malformed '#' is dropped with up to two bytes after it.
AnsiString DecodePDFName(std::string_view S);
// UTF-16 text of a PDF text string: FE FF big-endian, FF FE little-endian, else Windows-1252.
std::u16string PDFTextStringToUnicode(std::string_view S);
// The full name of an inline-image abbreviation ("Fl" or "/Fl"); anything else unchanged.
AnsiString ExpandInlineImageName(std::string_view Name);

// ---------------------------------------------------------------------------------------------
// Process-wide services

// The number format of PDF text: decimal separator '.', everything else zero. The number routines
// above never consult the process locale.
struct TFormatSettings {
  char DecimalSeparator = 0;
  char ThousandSeparator = 0;
};
extern const TFormatSettings PDFFormatSettings;

// A re-entrant critical section.
class TRTLCSSemaphore {
 public:
  TRTLCSSemaphore() = default;
  virtual ~TRTLCSSemaphore() = default;
  TRTLCSSemaphore(const TRTLCSSemaphore&) = delete;
  TRTLCSSemaphore& operator=(const TRTLCSSemaphore&) = delete;

  void Lock() { FLock.lock(); }
  bool TryLock() { return FLock.try_lock(); }
  void Release() { FLock.unlock(); }

 private:
  std::recursive_mutex FLock;
};

class TRTLCSCollectionItem : public TRTLCSSemaphore {
 public:
  explicit TRTLCSCollectionItem(std::u16string Name) : FName(std::move(Name)) {}
  const std::u16string& Name() const { return FName; }

 private:
  std::u16string FName;
};

// The registry of named sections, ordered by name without regard to ASCII case. Items live as long
// as the registry, so a section handed out stays valid.
class TRTLCSCollection {
 public:
  // The section of that name, created on first use; one name always gives the same section, also
  // when threads register it at the same moment.
  TRTLCSSemaphore& Register(std::u16string_view LockSection);
  int32_t Count() const;

 private:
  mutable std::mutex FGuard;
  std::vector<std::unique_ptr<TRTLCSCollectionItem>> FList;
};

// The one registry of the process, made on first use and freed at exit.
TRTLCSCollection& LockRegistry();

// Holds a named section entered for its lifetime.
class TThreadLock {
 public:
  // Registers the name and enters its section, waiting while another thread holds it.
  static std::unique_ptr<TThreadLock> Lock(std::u16string_view LockSection);
  static std::unique_ptr<TThreadLock> Lock(std::string_view LockSection);
  // Registers the name and tries to enter without waiting; Lock is untouched on failure.
  static bool TryLock(std::u16string_view LockSection, std::unique_ptr<TThreadLock>& Lock);
  static bool TryLock(std::string_view LockSection, std::unique_ptr<TThreadLock>& Lock);
  ~TThreadLock() { FLock.Release(); }
  TThreadLock(const TThreadLock&) = delete;
  TThreadLock& operator=(const TThreadLock&) = delete;

 private:
  explicit TThreadLock(TRTLCSSemaphore& Lock) : FLock(Lock) {}
  TRTLCSSemaphore& FLock;
};

// GDI+ status values: 0 Ok, 1 GenericError, 2 InvalidParameter, 3 OutOfMemory; others lxUnknownError.
TLumarexStatus GpStatusToStatus(int32_t Status);

// A rotation as 0, 90, 180 or 270: ((D div 90) mod 4) × 90, plus 360 when negative.
int32_t NormalizeRotation(int32_t Degrees);
int32_t AddRotation(int32_t A, int32_t B);

// File modes: fmCreate, or an access (low two bits) with a sharing value (bits 4 to 7). The
// sharing is checked but not enforced.
inline constexpr uint16_t fmCreate = 0xFF00;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;  // others may read
inline constexpr uint16_t fmShareDenyRead = 0x0030;   // others may write
inline constexpr uint16_t fmShareDenyNone = 0x0040;   // others may read and write

// "Cannot open file %s" / "Cannot create file %s".
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// A file stream over a POSIX file that opens the file itself.
class TFileStreamEx : public TStream {
 public:
  // UTF-16 name (written to the file system as UTF-8).
  TFileStreamEx(std::u16string_view FileName, uint16_t Mode);
  static std::unique_ptr<TFileStreamEx> CreateW(std::u16string_view FileName, uint16_t Mode);
  // A byte-string name, handed to the file system as it is.
  static std::unique_ptr<TFileStreamEx> CreateA(std::string_view FileName, uint16_t Mode);
  ~TFileStreamEx() override;

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;
  int Handle() const { return FHandle; }

 private:
  struct PathTag {};
  TFileStreamEx(PathTag, const std::string& Path, const std::string& DisplayName, uint16_t Mode);
  int FHandle = -1;
};

// Creates (or replaces) the file and writes every byte of Data; file errors are raised.
void SaveStringToFile(std::string_view Data, std::u16string_view FileName);

}  // namespace vx
