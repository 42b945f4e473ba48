#!/usr/bin/env python3
"""Writes tests/data/sample.pdf: three pages (Letter; A4; Letter turned by /Rotate 90) with a
line of text each, a small image on page 1, document information and an XMP packet."""
import os

INFO = {
    "Title": "Vexlarion sample document",
    "Author": "The vexlarion developers",
    "Subject": "A small file for the tests and the README",
    "Keywords": "pdf, sample, vexlarion",
    "Creator": "make-sample.py",
    "Producer": "vexlarion tests",
    "CreationDate": "D:20240102030405Z",
    "ModDate": "D:20240203040506Z",
}

XMP = """<?xpacket begin="\xef\xbb\xbf" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">
   <dc:title><rdf:Alt><rdf:li xml:lang="x-default">Vexlarion sample document</rdf:li></rdf:Alt></dc:title>
   <dc:creator><rdf:Seq><rdf:li>The vexlarion developers</rdf:li></rdf:Seq></dc:creator>
  </rdf:Description>
  <rdf:Description rdf:about="" xmlns:pdf="http://ns.adobe.com/pdf/1.3/">
   <pdf:Producer>vexlarion tests</pdf:Producer>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end="r"?>"""


def literal(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def content(line, x, y):
    return f"BT /F1 24 Tf {x} {y} Td {literal(line)} Tj ET\n"


def main():
    objects = {}
    objects[1] = b"<< /Type /Catalog /Pages 2 0 R /Metadata 3 0 R >>"
    objects[2] = b"<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R] /Count 3 /Resources 7 0 R >>"
    xmp = XMP.encode("latin-1")
    objects[3] = b"<< /Type /Metadata /Subtype /XML /Length %d >>\nstream\n" % len(xmp) + xmp + b"\nendstream"
    objects[4] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 8 0 R >>"
    objects[5] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Contents 9 0 R >>"
    objects[6] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents 10 0 R >>"
    objects[7] = b"<< /Font << /F1 11 0 R >> /XObject << /Im1 12 0 R >> >>"
    pages = [
        content("Page 1 of the vexlarion sample", 72, 700) + "q 96 0 0 96 72 520 cm /Im1 Do Q\n",
        content("Page 2 (A4)", 72, 760),
        content("Page 3 (turned by /Rotate 90)", 72, 700),
    ]
    for num, text in zip((8, 9, 10), pages):
        data = text.encode("latin-1")
        objects[num] = b"<< /Length %d >>\nstream\n" % len(data) + data + b"endstream"
    objects[11] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    pixels = bytes([255, 0, 0, 0, 128, 0, 0, 0, 255, 255, 255, 255])  # 2 x 2 RGB
    objects[12] = (b"<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                   b"/BitsPerComponent 8 /Length %d >>\nstream\n" % len(pixels) + pixels + b"\nendstream")
    info = " ".join(f"/{k} {literal(v)}" for k, v in INFO.items())
    objects[13] = ("<< " + info + " >>").encode("latin-1")

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for num in sorted(objects):
        offsets[num] = len(out)
        out += b"%d 0 obj\n" % num + objects[num] + b"\nendobj\n"
    xref = len(out)
    size = max(objects) + 1
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for num in range(1, size):
        out += b"%010d 00000 n \n" % offsets[num]
    out += (b"trailer\n<< /Size %d /Root 1 0 R /Info 13 0 R "
            b"/ID [<76786c73616d706c6531> <76786c73616d706c6531>] >>\n" % size)
    out += b"startxref\n%d\n%%%%EOF\n" % xref
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample.pdf")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
