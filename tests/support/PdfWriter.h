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
#include <string>
#include <string_view>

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
  void Remove(int num) { objects_.erase(num); }

  // Trailer entries without "<< >>" (for instance "/Root 1 0 R /Info 3 0 R"). /Size is added
  // unless the entries hold one; an update adds /Prev too.
  void SetTrailer(std::string entries) { trailer_ = std::move(entries); }

  // The whole file: header, objects in ascending number, a classic table, trailer, startxref.
  std::string Build();
  // Same, with the cross-reference as a stream object (/W [1 4 2], no filter) numbered after
  // the highest object; the trailer entries go into its dictionary.
  std::string BuildWithXRefStream();
  // Base followed by an incremental update holding this writer's objects, a table listing only
  // them, and a trailer whose /Prev is Base's last startxref offset (/Size, unless given, is
  // this writer's highest number + 1).
  std::string BuildUpdate(const std::string& base);

  // After a build: the byte offset of object Num's header, and of the cross-reference.
  size_t Offset(int num) const { return offsets_.at(num); }
  size_t XRefOffset() const { return xrefOffset_; }
  int HighestNumber() const { return objects_.empty() ? 0 : objects_.rbegin()->first; }

  // The offset after the last "startxref" of a file; 0 when there is none.
  static size_t StartXRefOf(std::string_view pdf);

 private:
  struct Obj {
    int gen = 0;
    std::string text;  // the complete object text, "N G obj" to "endobj" and its line end
  };
  void WriteObjects(std::string& out);
  std::string HeaderAndObjects();
  std::string TrailerEntries(int size, const std::string& extra) const;

  std::string version_;
  bool binaryComment_ = true;
  std::map<int, Obj> objects_;
  std::string trailer_;
  std::map<int, size_t> offsets_;
  size_t xrefOffset_ = 0;
};

}  // namespace vxtest
