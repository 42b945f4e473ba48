/* A C11 host of the flat API: loads a PDF from a file and from a stream, prints its page count
   and checks what the library answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vexlarion/vexlarion.h>

#include "host_check.h"
#include "host_stream.h"

/* The ASCII file name as UTF-16. */
static void Ascii16(const char* s, char16_t* out, size_t size) {
  size_t i = 0;
  for (; s[i] != 0 && i + 1 < size; ++i) out[i] = (char16_t)(unsigned char)s[i];
  out[i] = 0;
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "tests/data/sample.pdf";
  char16_t name[4096];
  VXL_HANDLE h;
  IStream* stream = NULL;
  size_t size = 0;
  char* bytes;

  CHECK(VEXLARION_GetVersion() == 1.150005);
  Ascii16(path, name, sizeof name / sizeof name[0]);
  h = VEXLARION_LoadFromFileW2(name);
  CHECK(h != NULL);
  if (h == NULL) return EXIT_FAILURE;
  printf("%s: %d pages\n", path, (int)VEXLARION_PageCount2(h));
  CHECK(VEXLARION_PageCount2(h) == 3);
  CHECK(Equal16(VEXLARION_GetDescriptionW2(h, 0), u"1.4"));
  CHECK(Equal16(VEXLARION_GetDescriptionW2(h, 2), u"Vexlarion sample document"));
  CHECK(VEXLARION_PageWidth2(h) == 612.0);
  CHECK(VEXLARION_GetCurrentPage(h) == 1);
  CHECK(VEXLARION_SelectPage2(h, 3) == 1);
  CHECK(VEXLARION_PageRotation2(h) == 90);
  CHECK(VEXLARION_SetPasswordW2(h, u"") == 0);
  CHECK(VEXLARION_Close(h) == 1);
  CHECK(VEXLARION_Close(h) == 0);
  CHECK(VEXLARION_PageCount2(h) == 0);

  /* The same document from a stream, released through the C view of its interface. */
  bytes = ReadFile(path, &size);
  CHECK(bytes != NULL);
  if (bytes != NULL) {
    CHECK(VxlCreateStreamOnMemory(bytes, size, &stream) == VXL_S_OK);
    h = VEXLARION_LoadFromStream2(stream);
    CHECK(stream->lpVtbl->Release(stream) == 1);
    CHECK(h != NULL);
    CHECK(VEXLARION_PageCount2(h) == 3);
    CHECK(VEXLARION_Close(h) == 1);

    {
      HostStream host;
      HostStreamInit(&host, bytes, size, 0);
      h = VEXLARION_LoadFromStream2(&host.base);
      CHECK(h != NULL);
      CHECK(host.refs == 2); /* the handle keeps one until it closes */
      CHECK(VEXLARION_PageCount2(h) == 3);
      CHECK(Equal16(VEXLARION_GetDescriptionW2(h, 1), u"The vexlarion developers"));
      CHECK(VEXLARION_Close(h) == 1);
      CHECK(host.refs == 1);
    }
    free(bytes);
  }
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
