/* A C11 host: makes a bitmap, saves it as PNG through the public header, disposes of it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vexlarion/vxl_bitmap.h>

#include "host_check.h"

/* Each byte is widened before the shift, since a promoted int would overflow for a top byte of
   0x80 or more. The bytes 00 00 00 07 give 7. */
static uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "vxl_c_bitmap.png";
  uintptr_t token = 0;
  GpBitmap* bitmap = NULL;
  uint32_t width = 0, height = 0;
  /* Holds the 8-byte PNG signature and the whole IHDR chunk: 4 bytes length, 4 type, 13 data and 4
     CRC make 33. */
  unsigned char head[33];
  FILE* f;

  /* Before startup the call must fail and leave the pointer null, which the next check relies on. */
  CHECK(VxlCreateBitmap(7, 5, VXL_PIXEL_FORMAT_32BPP_ARGB, &bitmap) == VXL_STATUS_NOT_INITIALIZED);
  CHECK(bitmap == NULL);
  CHECK(VxlGdiplusStartup(&token) == VXL_STATUS_OK);
  CHECK(VxlCreateBitmap(7, 5, VXL_PIXEL_FORMAT_32BPP_ARGB, &bitmap) == VXL_STATUS_OK);
  CHECK(bitmap != NULL);
  CHECK(VxlGetImageWidth(bitmap, &width) == VXL_STATUS_OK && width == 7);
  CHECK(VxlGetImageHeight(bitmap, &height) == VXL_STATUS_OK && height == 5);
  CHECK(VxlSaveImageToFile(bitmap, path, "image/png") == VXL_STATUS_OK);
  CHECK(VxlDisposeImage(bitmap) == VXL_STATUS_OK);
  /* The handle is already disposed of, so the library has to recognise it as stale and report an
     error. */
  CHECK(VxlDisposeImage(bitmap) == VXL_STATUS_INVALID_PARAMETER);
  VxlGdiplusShutdown(token);

  f = fopen(path, "rb");
  CHECK(f != NULL);
  if (f != NULL) {
    CHECK(fread(head, 1, sizeof head, f) == sizeof head);
    fclose(f);
    CHECK(memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0);
    /* The chunk type follows the signature and the length, 8 + 4 = 12; width and height come next
       at 16 and 20. */
    CHECK(memcmp(head + 12, "IHDR", 4) == 0);
    CHECK(BigEndian32(head + 16) == 7);
    CHECK(BigEndian32(head + 20) == 5);
    CHECK(head[24] == 8 && head[25] == 6); /* 8-bit RGBA */
    remove(path);
  }
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
