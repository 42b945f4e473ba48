/* What the C11 test hosts share: a failure count with CHECK, UTF-16 comparison and reading a
   whole file. */
#ifndef VXL_TESTS_HOST_CHECK_H
#define VXL_TESTS_HOST_CHECK_H

#include <stdio.h>
#include <stdlib.h>
#include <uchar.h>

static int failures = 0;

#define CHECK(cond)                                                              \
  do {                                                                           \
    if (!(cond)) {                                                               \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                                \
    }                                                                            \
  } while (0)

static inline int Equal16(const char16_t* a, const char16_t* b) {
  if (a == NULL || b == NULL) return 0;
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

/* The file's bytes (malloc'd; NULL when unreadable or empty). */
static inline char* ReadFile(const char* path, size_t* size) {
  FILE* f = fopen(path, "rb");
  char* data = NULL;
  long n;
  if (f == NULL) return NULL;
  if (fseek(f, 0, SEEK_END) == 0 && (n = ftell(f)) > 0 && fseek(f, 0, SEEK_SET) == 0) {
    data = malloc((size_t)n);
    if (data != NULL && fread(data, 1, (size_t)n, f) != (size_t)n) {
      free(data);
      data = NULL;
    }
    *size = (size_t)n;
  }
  fclose(f);
  return data;
}

#endif
