#include "support/PdfWriter.h"

#include <cstdio>
#include <stdexcept>

#include <zlib.h>

namespace vxtest {

namespace {

std::string Header(int num, int gen) { return std::to_string(num) + " " + std::to_string(gen) + " obj\n"; }

// One 20-byte classic entry.
std::string TableEntry(size_t offset, int gen, char kind) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%010zu %05d %c\r\n", offset, gen, kind);
  return buf;
}

void BigEndian(std::string& out, unsigned long long v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(i >= 8 ? 0 : (v >> (8 * i)) & 0xFF);
}

}  // namespace

PdfWriter::PdfWriter(std::string version) : version_(std::move(version)) {}

int PdfWriter::Reserve() { return HighestNumber() + 1; }

int PdfWriter::Add(std::string body) {
  int num = Reserve();
  Set(num, std::move(body));
  return num;
}

void PdfWriter::Set(int num, std::string body, int gen) {
  members_.erase(num);
  objects_[num] = Obj{gen, Header(num, gen) + body + "\nendobj\n", body};
}

int PdfWriter::AddStream(std::string dictEntries, std::string data) {
  int num = Reserve();
  SetStream(num, std::move(dictEntries), std::move(data));
  return num;
}

void PdfWriter::SetStream(int num, std::string dictEntries, std::string data, int gen) {
  members_.erase(num);
  std::string t = Header(num, gen) + "<< " + dictEntries + (dictEntries.empty() ? "" : " ") + "/Length " +
                  std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
  objects_[num] = Obj{gen, std::move(t), {}};
}

void PdfWriter::SetRaw(int num, std::string text, int gen) {
  members_.erase(num);
  objects_[num] = Obj{gen, std::move(text), {}};
}

void PdfWriter::WriteObjects(std::string& out) {
  offsets_.clear();
  for (const auto& [num, obj] : objects_) {
    offsets_[num] = out.size();
    out += obj.text;
  }
}

std::string PdfWriter::HeaderAndObjects(bool skipMembers) {
  std::string out = "%PDF-" + version_ + "\n";
  if (binaryComment_) out += "%\xE2\xE3\xCF\xD3\n";
  if (skipMembers)
    WriteObjectsSkippingMembers(out);
  else
    WriteObjects(out);
  return out;
}

std::string PdfWriter::TrailerEntries(int size, const std::string& extra) const {
  std::string s;
  if (trailer_.find("/Size") == std::string::npos) s += "/Size " + std::to_string(size) + " ";
  s += extra;
  s += trailer_;
  return s;
}

std::string PdfWriter::Build() {
  std::string out = HeaderAndObjects();
  int size = HighestNumber() + 1;
  xrefOffset_ = out.size();
  out += "xref\n0 " + std::to_string(size) + "\n";
  out += TableEntry(0, 65535, 'f');
  for (int n = 1; n < size; ++n) {
    auto it = objects_.find(n);
    out += it == objects_.end() || unlisted_.count(n) ? TableEntry(0, 65535, 'f')
                                                      : TableEntry(offsets_[n], it->second.gen, 'n');
  }
  out += "trailer\n<< " + TrailerEntries(size, "") + " >>\n";
  out += "startxref\n" + std::to_string(xrefOffset_) + "\n%%EOF\n";
  return out;
}

int PdfWriter::AddObjectStream(const std::vector<int>& members, bool flate) {
  std::string head, bodies;
  int index = 0;
  int stream = Reserve();
  for (int m : members) {
    const Obj& obj = objects_.at(m);
    head += std::to_string(m) + " " + std::to_string(bodies.size()) + " ";
    bodies += obj.body + "\n";
    members_[m] = Member{stream, index++};
  }
  std::string data = head + bodies;
  std::string entries = "/Type /ObjStm /N " + std::to_string(members.size()) + " /First " + std::to_string(head.size());
  if (flate) {
    data = Deflate(data);
    entries += " /Filter /FlateDecode";
  }
  SetStream(stream, entries, data);
  return stream;
}

std::string PdfWriter::XRefStreamObject(int num, size_t offset, const std::vector<int>& listed, const std::string& extra,
                                        const XRefStreamOptions& options) {
  const int* w = options.w;
  std::vector<int> nums;
  for (int n : listed)
    if (!unlisted_.count(n) && (n != num || options.listSelf)) nums.push_back(n);
  std::string rows, index;
  for (size_t i = 0; i < nums.size(); ++i) {
    int n = nums[i];
    if (i == 0 || nums[i - 1] != n - 1) {
      size_t run = 1;
      while (i + run < nums.size() && nums[i + run] == n + static_cast<int>(run)) ++run;
      index += std::to_string(n) + " " + std::to_string(run) + " ";
    }
    auto member = members_.find(n);
    auto it = objects_.find(n);
    unsigned long long type = 0, f2 = 0, f3 = n == 0 ? 65535 : 0;
    if (auto row = rows_.find(n); row != rows_.end()) {
      type = row->second.type, f2 = row->second.f2, f3 = row->second.f3;
    } else if (n == num) {
      type = 1, f2 = offset, f3 = 0;
    } else if (member != members_.end()) {
      type = 2, f2 = static_cast<unsigned>(member->second.stream), f3 = static_cast<unsigned>(member->second.index);
    } else if (it != objects_.end()) {
      type = 1, f2 = offsets_[n], f3 = static_cast<unsigned>(it->second.gen);
    }
    BigEndian(rows, type, w[0]);
    BigEndian(rows, f2, w[1]);
    BigEndian(rows, f3, w[2]);
  }
  std::string entries = "/Type /XRef /W [" + std::to_string(w[0]) + " " + std::to_string(w[1]) + " " +
                        std::to_string(w[2]) + "] /Index [" + index + "] " + extra;
  std::string data = rows;
  if (options.pngPredictor) {
    data = PngUp(rows, static_cast<size_t>(w[0] + w[1] + w[2]));
    entries += " /DecodeParms << /Predictor 12 /Columns " + std::to_string(w[0] + w[1] + w[2]) + " >>";
  }
  if (options.flate || options.pngPredictor) {
    data = Deflate(data);
    entries += " /Filter /FlateDecode";
  }
  return Header(num, 0) + "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream\nendobj\n";
}

void PdfWriter::WriteObjectsSkippingMembers(std::string& out) {
  offsets_.clear();
  for (const auto& [num, obj] : objects_) {
    if (members_.count(num)) continue;
    offsets_[num] = out.size();
    out += obj.text;
  }
}

std::string PdfWriter::BuildWithXRefStream() { return BuildWithXRefStream(XRefStreamOptions{}); }

std::string PdfWriter::BuildWithXRefStream(const XRefStreamOptions& options) {
  std::string out = HeaderAndObjects(true);
  int xrefNum = HighestNumber() + 1;
  int size = xrefNum + 1;
  xrefOffset_ = out.size();
  offsets_[xrefNum] = xrefOffset_;
  std::vector<int> nums;
  for (int n = 0; n < size; ++n) nums.push_back(n);
  out += XRefStreamObject(xrefNum, xrefOffset_, nums, TrailerEntries(size, ""), options);
  out += "startxref\n" + std::to_string(xrefOffset_) + "\n%%EOF\n";
  return out;
}

std::string PdfWriter::BuildHybrid(const XRefStreamOptions& options) {
  std::string out = HeaderAndObjects(true);
  int xrefNum = HighestNumber() + 1;
  int size = xrefNum + 1;
  size_t streamOffset = out.size();
  std::vector<int> compressed;
  for (const auto& [num, member] : members_) compressed.push_back(num);
  out += XRefStreamObject(xrefNum, streamOffset, compressed, "/Size " + std::to_string(size), options);
  offsets_[xrefNum] = streamOffset;
  xrefOffset_ = out.size();
  out += "xref\n0 " + std::to_string(size) + "\n";
  out += TableEntry(0, 65535, 'f');
  for (int n = 1; n < size; ++n) {
    auto it = offsets_.find(n);
    auto obj = objects_.find(n);
    out += it == offsets_.end() || unlisted_.count(n)
               ? TableEntry(0, 0, 'f')
               : TableEntry(it->second, obj == objects_.end() ? 0 : obj->second.gen, 'n');
  }
  out += "trailer\n<< " + TrailerEntries(size, "/XRefStm " + std::to_string(streamOffset) + " ") + " >>\n";
  out += "startxref\n" + std::to_string(xrefOffset_) + "\n%%EOF\n";
  return out;
}

std::string PdfWriter::BuildUpdate(const std::string& base) {
  std::string out = base;
  if (!out.empty() && out.back() != '\n') out += '\n';
  size_t prev = StartXRefOf(base);
  WriteObjects(out);
  xrefOffset_ = out.size();
  out += "xref\n";
  // One subsection per run of consecutive listed numbers.
  std::vector<int> listed;
  for (const auto& [num, obj] : objects_)
    if (!unlisted_.count(num)) listed.push_back(num);
  for (size_t i = 0; i < listed.size();) {
    size_t end = i + 1;
    while (end < listed.size() && listed[end] == listed[end - 1] + 1) ++end;
    out += std::to_string(listed[i]) + " " + std::to_string(end - i) + "\n";
    for (; i < end; ++i) out += TableEntry(offsets_[listed[i]], objects_.at(listed[i]).gen, 'n');
  }
  out += "trailer\n<< " + TrailerEntries(HighestNumber() + 1, "/Prev " + std::to_string(prev) + " ") + " >>\n";
  out += "startxref\n" + std::to_string(xrefOffset_) + "\n%%EOF\n";
  return out;
}

std::string PdfWriter::Deflate(std::string_view data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
               static_cast<uLong>(data.size())) != Z_OK)
    throw std::runtime_error("compress failed");
  out.resize(size);
  return out;
}

std::string PdfWriter::PngUp(std::string_view rows, size_t width) {
  std::string out;
  for (size_t at = 0; at + width <= rows.size(); at += width) {
    out += '\x02';
    for (size_t k = 0; k < width; ++k) {
      unsigned char above = at == 0 ? 0 : static_cast<unsigned char>(rows[at - width + k]);
      out += static_cast<char>(static_cast<unsigned char>(rows[at + k]) - above);
    }
  }
  return out;
}

std::string PdfWriter::BuildUpdateWithXRefStream(const std::string& base, const XRefStreamOptions& options) {
  std::string out = base;
  if (!out.empty() && out.back() != '\n') out += '\n';
  size_t prev = StartXRefOf(base);
  WriteObjectsSkippingMembers(out);
  int xrefNum = HighestNumber() + 1;
  xrefOffset_ = out.size();
  offsets_[xrefNum] = xrefOffset_;
  std::vector<int> nums;
  for (const auto& [num, obj] : objects_) nums.push_back(num);
  nums.push_back(xrefNum);
  out += XRefStreamObject(xrefNum, xrefOffset_, nums,
                          TrailerEntries(xrefNum + 1, "/Prev " + std::to_string(prev) + " "), options);
  out += "startxref\n" + std::to_string(xrefOffset_) + "\n%%EOF\n";
  return out;
}

size_t PdfWriter::StartXRefOf(std::string_view pdf) {
  size_t p = pdf.rfind("startxref");
  if (p == std::string_view::npos) return 0;
  p += 9;
  while (p < pdf.size() && (pdf[p] == ' ' || pdf[p] == '\r' || pdf[p] == '\n')) ++p;
  size_t v = 0;
  while (p < pdf.size() && pdf[p] >= '0' && pdf[p] <= '9') v = v * 10 + static_cast<size_t>(pdf[p++] - '0');
  return v;
}

}  // namespace vxtest
