// A tiny PDF writer for test fixtures: numbered objects, streams, a classic cross-reference
// table or an uncompressed cross-reference stream, the trailer, and incremental updates.
//
//   vxtest::PdfWriter w;
//   int page = w.Add("<< /Type /Page /Parent 2 0 R >>");
//   w.SetTrailer("/Root 1 0 R");
//   std::string pdf = w.Build();
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vxtest {

class PdfWriter {
 public:
  explicit PdfWriter(std::string version = "1.7");

  // A second header line of four bytes above 127, as real files carry.
  void SetBinaryComment(bool on) { binaryComment_ = on; }

  // The next unused object number (numbers start at 1).
  int Reserve();
  // A new object whose text between "N 0 obj" and "endobj" is Body; returns its number.
  int Add(std::string body);
  void Set(int num, std::string body, int gen = 0);
  // A stream object. DictEntries go inside "<< >>" before the /Length that the writer adds
  // (for instance "/Filter /FlateDecode"); Data is written as it is.
  int AddStream(std::string dictEntries, std::string data);
  void SetStream(int num, std::string dictEntries, std::string data, int gen = 0);
  // Object text written exactly as given, header and "endobj" included (for damaged objects).
  void SetRaw(int num, std::string text, int gen = 0);
  // Drops an object.
  void Remove(int num) {
    objects_.erase(num);
    members_.erase(num);
  }
  // Writes object Num but lists it in no cross-reference (a free entry in classic tables), as
  // objects an update forgot to list.
  void Unlist(int num) { unlisted_.insert(num); }
  // Moves the objects Members (made by Add or Set) into a new object stream, returned; the
  // builds with a cross-reference stream list them as compressed entries. Flate-compressed
  // unless told otherwise.
  int AddObjectStream(const std::vector<int>& members, bool flate = true);

  // Trailer entries without "<< >>" (for instance "/Root 1 0 R /Info 3 0 R"). /Size is added
  // unless the entries hold one; an update adds /Prev too.
  void SetTrailer(std::string entries) { trailer_ = std::move(entries); }

  // The whole file: header, objects in ascending number, a classic table, trailer, startxref.
  std::string Build();
  // How a cross-reference stream is written.
  struct XRefStreamOptions {
    int w[3] = {1, 4, 2};
    bool flate = false;
    // PNG Up prediction of the rows (/Predictor 12, /Columns the row width); implies flate.
    bool pngPredictor = false;
    // Whether the stream has a row for itself.
    bool listSelf = true;
  };
  // Same, with the cross-reference as a stream object (/W [1 4 2], no filter) numbered after
  // the highest object; the trailer entries go into its dictionary.
  std::string BuildWithXRefStream();
  std::string BuildWithXRefStream(const XRefStreamOptions& options);
  // A hybrid file: a classic table for the objects that are not compressed and a trailer whose
  // /XRefStm names a cross-reference stream listing the compressed ones.
  std::string BuildHybrid(const XRefStreamOptions& options);
  // Base followed by an incremental update holding this writer's objects, a table listing only
  // them, and a trailer whose /Prev is Base's last startxref offset (/Size, unless given, is
  // this writer's highest number + 1).
  std::string BuildUpdate(const std::string& base);
  // Same, with a cross-reference stream (numbered after the highest object) as the update's
  // cross-reference; object streams of this writer list their members as compressed.
  std::string BuildUpdateWithXRefStream(const std::string& base, const XRefStreamOptions& options);
  // Writes the row of object Num in cross-reference streams as given (type, field 2, field 3),
  // whatever the object is; for damaged fixtures.
  void OverrideRow(int num, unsigned type, unsigned long long f2, unsigned long long f3) { rows_[num] = {type, f2, f3}; }

  // After a build: the byte offset of object Num's header, and of the cross-reference.
  size_t Offset(int num) const { return offsets_.at(num); }
  size_t XRefOffset() const { return xrefOffset_; }
  int HighestNumber() const { return objects_.empty() ? 0 : objects_.rbegin()->first; }

  // The offset after the last "startxref" of a file; 0 when there is none.
  static size_t StartXRefOf(std::string_view pdf);
  // zlib-compressed Data, as FlateDecode reads it.
  static std::string Deflate(std::string_view data);
  // Rows of Width bytes under PNG Up prediction (each row led by its filter byte 2).
  static std::string PngUp(std::string_view rows, size_t width);

 private:
  struct Obj {
    int gen = 0;
    std::string text;  // the complete object text, "N G obj" to "endobj" and its line end
    std::string body;  // what Add and Set were given (empty for streams and raw objects)
  };
  // Where a compressed object lies: its object stream and its index there.
  struct Member {
    int stream = 0;
    int index = 0;
  };
  void WriteObjects(std::string& out);
  // The objects that are not in an object stream.
  void WriteObjectsSkippingMembers(std::string& out);
  // The header lines and the objects (without the members of object streams when told).
  std::string HeaderAndObjects(bool skipMembers = false);
  // One cross-reference stream object numbered Num at offset Offset for the numbers Nums, with
  // Extra in its dictionary.
  std::string XRefStreamObject(int num, size_t offset, const std::vector<int>& nums, const std::string& extra,
                               const XRefStreamOptions& options);
  std::string TrailerEntries(int size, const std::string& extra) const;

  std::string version_;
  bool binaryComment_ = true;
  std::map<int, Obj> objects_;
  std::map<int, Member> members_;
  std::set<int> unlisted_;
  struct Row {
    unsigned type = 0;
    unsigned long long f2 = 0;
    unsigned long long f3 = 0;
  };
  std::map<int, Row> rows_;
  std::string trailer_;
  std::map<int, size_t> offsets_;
  size_t xrefOffset_ = 0;
};

}  // namespace vxtest
