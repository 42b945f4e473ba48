// Type 1 and CFF font programs: the shared parser base that turns glyphs into shapes, the Type 1
// program reader with its charstring interpreter, and the CFF reader with its Type 2 interpreter.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"
#include "fonts/FontCmdStack.h"
#include "fonts/FontEncodings.h"
#include "render/GenericShape.h"

namespace vx {

class TPDFStream;
class TGDIPRendering;

// One glyph: its name and its charstring as stored in the program (a view into the parser's data).
struct TFontChar {
  AnsiString CharName;
  std::string_view CharValue;
};

// Subroutines and accent components nest at most this deep.
inline constexpr int kMaxCharStringDepth = 10;
// Charstring bytes one glyph interprets at most, subroutine calls included.
inline constexpr size_t kMaxGlyphSteps = 1 << 16;

class TFontType1Parser {
 public:
  TFontType1Parser() = default;
  virtual ~TFontType1Parser() = default;
  TFontType1Parser(const TFontType1Parser&) = delete;
  TFontType1Parser& operator=(const TFontType1Parser&) = delete;

  // Appends the normalised commands of the named glyph; False when it cannot be decoded
  // (reported).
  virtual bool DecodeGlyph(std::string_view CharName, TFontCmdStack& Commands) = 0;
  // Reads the font program from a font-file stream; True when it yields glyphs. Never throws.
  virtual bool LoadFromPDFStream(TPDFStream& Stream) = 0;

  // The glyph's outline in the program's own units; never null (empty when it cannot be decoded).
  std::unique_ptr<TGenericShape> CreateGliphShape(std::string_view CharName);
  // Replays normalised commands as absolute path segments.
  static void ReplayCommands(const TFontCmdStack& Commands, TGenericShape& Shape);

  // Value must stay valid as long as the parser (a view into the program data it holds).
  void AddFontChar(std::string_view Name, std::string_view Value);
  // The charstring of the first glyph named Name; empty when none.
  std::string_view FindFontChar(std::string_view Name) const;
  // Index of the first glyph named Name, -1 when none.
  int FindFontCharIndex(std::string_view Name) const;

  const std::vector<TFontChar>& Chars() const { return FChars; }
  int32_t Items() const { return static_cast<int32_t>(FChars.size()); }
  const TFontCharsetNames& Encoding() const { return FEncoding; }
  const TPDFMatrix& Matrix() const { return FMatrix; }

 protected:
  void ClearFontChars();
  // Room for Count glyphs, so that a program's glyph list is not grown twice its size.
  void ReserveFontChars(size_t Count) { FChars.reserve(Count); }
  // The glyph matrix of a program's FontMatrix: its elements times 1000 (the 1000-units-per-em
  // glyph space of the text walk); a matrix that is not finite or not invertible counts as the
  // identity.
  void SetFontMatrix(const double (&M)[6]);

  std::vector<TFontChar> FChars;
  mutable std::vector<int32_t> FCharOrder;  // glyph numbers by name, then number; built on first lookup
  TFontCharsetNames FEncoding;
  TPDFMatrix FMatrix = IdentityMatrix;

 private:
  TFontCmdStack FScratchCommands;
};

// A Type 1 program (/FontFile): clear text, eexec-encrypted portion and trailer, bare or behind
// PFB segment headers.
class TFontType1PFBParser : public TFontType1Parser {
 public:
  bool DecodeGlyph(std::string_view CharName, TFontCmdStack& Commands) override { return DecodePFBGlyph(CharName, Commands); }
  bool LoadFromPDFStream(TPDFStream& Stream) override;
  // Loads from the program bytes with the portion lengths of the stream dictionary. Lengths that
  // do not fit the data (0 among them) are found from the "eexec" keyword. True with glyphs.
  bool LoadFromData(std::string Data, int64_t Length1, int64_t Length2, int64_t Length3);

  bool DecodePFBGlyph(std::string_view CharName, TFontCmdStack& Commands);

  int32_t LenIV() const { return FLenIV; }
  const std::string& RD() const { return FRD; }
  const std::string& ND() const { return FND; }
  const std::string& NP() const { return FNP; }
  size_t SubrCount() const { return FSubrs.size(); }
  // Subroutine Index decrypted; empty outside the subroutines.
  std::string_view Subr(size_t Index) const { return Index < FSubrs.size() ? std::string_view(FSubrs[Index]) : std::string_view(); }
  bool HasFontBBox() const { return FHasFontBBox; }
  const std::array<float, 4>& FontBBox() const { return FFontBBox; }

  // The Type 1 decryption: plain bytes of Cipher with key Key, the first Skip dropped.
  static std::string DecryptType1(uint16_t Key, int Skip, std::string_view Cipher);

 private:
  struct TTokens;
  bool LoadPortions(std::string_view Clear, std::string_view Encrypted);
  void Tokenize(std::string_view Text, TTokens& Tokens);
  void ParseClearTextPortion();
  void ParseEncryptedPortion();

  std::string FClearTextPortion;
  std::string FEncryptedPlain;  // the decrypted eexec portion; glyph charstrings are views into it
  std::vector<std::string> FSubrs;  // decrypted
  std::string FRD = "RD", FND = "ND", FNP = "NP";
  int32_t FLenIV = 4;
  bool FLenIVSeen = false;
  bool FHasFontBBox = false;
  std::array<float, 4> FFontBBox{};
};

// A CFF program (/FontFile3: Type1C, CIDFontType0C, or OpenType with a "CFF " table).
class TFontType1CFFParser : public TFontType1Parser {
 public:
  bool DecodeGlyph(std::string_view CharName, TFontCmdStack& Commands) override { return DecodeCFFGlyph(CharName, Commands); }
  bool LoadFromPDFStream(TPDFStream& Stream) override;
  // Bare CFF or OpenType ("OTTO"); True when it yields glyphs. Never throws.
  bool LoadFromString(std::string Data);
  // The same over bytes that Keep (nil for static data) keeps alive: shared, not copied.
  bool LoadFromView(std::string_view Data, std::shared_ptr<const void> Keep);

  bool DecodeCFFGlyph(std::string_view CharName, TFontCmdStack& Commands);

  bool IsCIDFont() const { return FIsCIDFont; }
  std::string_view GetGlobalSubr(int Index) const;
  size_t SubrCount() const { return FSubrs.size(); }
  size_t GlobalSubrCount() const { return FGSubrs.size(); }
  using TSubrList = std::vector<std::string_view>;
  size_t CIDSubrCount() const { return FCIDSubrs.size(); }
  // The local subroutines of font dictionary FD (FD < CIDSubrCount()).
  const TSubrList& CIDSubrs(size_t FD) const { return *FCIDSubrs[FD]; }
  const std::vector<int32_t>& CIDSelect() const { return FCIDSelect; }

 private:
  class TType2Interpreter;
  friend class TType2Interpreter;
  bool LoadCFFFont(std::string_view Cff);
  bool LoadOpenTypeCFF();

  std::shared_ptr<const void> FKeep;  // owner of the bytes FData views
  std::string_view FData;
  std::vector<std::string_view> FSubrs;
  std::vector<std::string_view> FGSubrs;
  bool FIsCIDFont = false;
  std::vector<std::shared_ptr<const TSubrList>> FCIDSubrs;  // never null
  std::vector<int32_t> FCIDSelect;
};

// The glyph renderer of fonts with a Type 1 or CFF program: one parser and a cache of glyph
// shapes, each glyph decoded once per font.
class TFontType1Rasterizer {
 public:
  explicit TFontType1Rasterizer(std::string FontName) : FFontName(std::move(FontName)) {}
  TFontType1Rasterizer(const TFontType1Rasterizer&) = delete;
  TFontType1Rasterizer& operator=(const TFontType1Rasterizer&) = delete;

  // Replace the parser with a Type 1 or CFF reader of the stream; False when it yields no glyphs.
  bool LoadPFBFromPDFStream(TPDFStream& Stream);
  bool LoadCFFFromPDFStream(TPDFStream& Stream);
  // Takes over a loaded parser.
  void SetParser(std::unique_ptr<TFontType1Parser> Parser);

  // The program's built-in encoding; throws without a parser.
  TFontCharsetNames GetType1BuiltInEncoding() const;
  // The cached shape of a glyph, built on first use (empty when it cannot be decoded).
  const TGenericShape& GetShape(std::string_view CharName);
  // The same for a simple font's code: while the code keeps its name, the shape is found without
  // looking the name up.
  const TGenericShape& GetShapeOfCode(uint8_t Code, std::string_view CharName);
  // The glyph matrix with the origin offset (RX, RY) in 1000-unit glyph space, then Mat.
  TPDFMatrix GlyphMatrix(float RX, float RY, const TPDFMatrix& Mat) const;
  // Appends the glyph's outline to the canvas's current path.
  void Render(TGDIPRendering& Canvas, float RX, float RY, const TPDFMatrix& Mat, std::string_view CharName);

  const std::string& FontName() const { return FFontName; }
  TFontType1Parser* Parser() const { return FParser.get(); }
  size_t CachedShapes() const { return FCharShapes.size(); }

 private:
  std::string FFontName;
  std::unique_ptr<TFontType1Parser> FParser;
  struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view S) const noexcept { return std::hash<std::string_view>{}(S); }
  };
  std::unordered_map<std::string, std::unique_ptr<TGenericShape>, TNameHash, std::equal_to<>> FCharShapes;
  // Per code: the name last drawn (a key of FCharShapes) and its shape.
  struct TCodeShape {
    const std::string* Name = nullptr;
    const TGenericShape* Shape = nullptr;
  };
  std::array<TCodeShape, 256> FCodeShapes{};
  void ClearShapes();
  decltype(FCharShapes)::iterator FindShape(std::string_view CharName);
};

}  // namespace vx
