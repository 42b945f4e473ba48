#include "support/PdfWriter.h"

#include <cstdio>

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
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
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
  objects_[num] = Obj{gen, Header(num, gen) + body + "\nendobj\n"};
}

int PdfWriter::AddStream(std::string dictEntries, std::string data) {
  int num = Reserve();
  SetStream(num, std::move(dictEntries), std::move(data));
  return num;
}

void PdfWriter::SetStream(int num, std::string dictEntries, std::string data, int gen) {
  std::string t = Header(num, gen) + "<< " + dictEntries + (dictEntries.empty() ? "" : " ") + "/Length " +
                  std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
  objects_[num] = Obj{gen, std::move(t)};
}

void PdfWriter::SetRaw(int num, std::string text, int gen) { objects_[num] = Obj{gen, std::move(text)}; }

void PdfWriter::WriteObjects(std::string& out) {
  offsets_.clear();
  for (const auto& [num, obj] : objects_) {
    offsets_[num] = out.size();
    out += obj.text;
  }
}

std::string PdfWriter::TrailerEntries(int size, const std::string& extra) const {
  std::string s;
  if (trailer_.find("/Size") == std::string::npos) s += "/Size " + std::to_string(size) + " ";
  s += extra;
  s += trailer_;
  return s;
}

std::string PdfWriter::HeaderAndObjects() {
  std::string out = "%PDF-" + version_ + "\n";
  if (binaryComment_) out += "%\xE2\xE3\xCF\xD3\n";
  WriteObjects(out);
  return out;
}

std::string PdfWriter::Build() {
  std::string out = HeaderAndObjects();
  int size = HighestNumber() + 1;
  xrefOffset_ = out.size();
  out += "xref\n0 " + std::to_string(size) + "\n";
  out += TableEntry(0, 65535, 'f');
  for (int n = 1; n < size; ++n) {
    auto it = objects_.find(n);
    out += it == objects_.end() ? TableEntry(0, 65535, 'f') : TableEntry(offsets_[n], it->second.gen, 'n');
  }
  out += "trailer\n<< " + TrailerEntries(size, "") + " >>\n";
  out += "startxref\n" + std::to_string(xrefOffset_) + "\n%%EOF\n";
  return out;
}

std::string PdfWriter::BuildWithXRefStream() {
  std::string out = HeaderAndObjects();
  int xrefNum = HighestNumber() + 1;
  int size = xrefNum + 1;
  xrefOffset_ = out.size();
  offsets_[xrefNum] = xrefOffset_;
  std::string rows;
  for (int n = 0; n < size; ++n) {
    auto it = objects_.find(n);
    if (n == xrefNum) {
      rows += '\x01';
      BigEndian(rows, xrefOffset_, 4);
      BigEndian(rows, 0, 2);
    } else if (it == objects_.end()) {
      rows += '\x00';
      BigEndian(rows, 0, 4);
      BigEndian(rows, n == 0 ? 65535 : 0, 2);
    } else {
      rows += '\x01';
      BigEndian(rows, offsets_[n], 4);
      BigEndian(rows, static_cast<unsigned>(it->second.gen), 2);
    }
  }
  out += Header(xrefNum, 0) + "<< /Type /XRef /W [1 4 2] " + TrailerEntries(size, "") + " /Length " +
         std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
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
  // One subsection per run of consecutive numbers.
  for (auto it = objects_.begin(); it != objects_.end();) {
    auto end = it;
    int first = it->first, count = 0;
    while (end != objects_.end() && end->first == first + count) {
      ++end;
      ++count;
    }
    out += std::to_string(first) + " " + std::to_string(count) + "\n";
    for (; it != end; ++it) out += TableEntry(offsets_[it->first], it->second.gen, 'n');
  }
  out += "trailer\n<< " + TrailerEntries(HighestNumber() + 1, "/Prev " + std::to_string(prev) + " ") + " >>\n";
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
