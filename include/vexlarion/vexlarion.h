/* The flat API of the library: load a PDF document into a handle, ask about it, set options.
   C11 and C++.

   Conventions
   - Strings passed in are NUL-terminated UTF-16 (char16_t; u"..." literals in C11 and C++).
     A NULL string argument makes the call fail with its failure value.
   - Strings returned point into a buffer of the handle. They stay valid until the next
     string-returning call on the same handle (VEXLARION_GetDescriptionW2,
     VEXLARION_GetMetadataW2 and the text calls) or until the handle is closed; copy them to
     keep them. An empty result is "", never NULL. The caller never frees them.
   - A handle is an opaque pointer. A NULL, closed or unknown handle makes every call answer its
     failure value: NULL, 0, 0.0, "" or nothing, with output arguments untouched.
   - Integer results: 1 means yes or success, 0 no or failure, unless said otherwise.
   - Boolean arguments are 32-bit values of which only the low byte counts (0x100 is false).
   - No call throws; no call blocks on a message box (messages go to the hook of
     vxl_platform.h, or to stderr when silent mode is off).
   - One handle is used by one thread at a time; different handles may be used from different
     threads. The start-up count and the silent mode may be set from any thread. */
#ifndef VEXLARION_VEXLARION_H
#define VEXLARION_VEXLARION_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include <vexlarion/vxl_bitmap.h>
#include <vexlarion/vxl_com.h>
#include <vexlarion/vxl_export.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VxlDocument VxlDocument;
typedef VxlDocument* VXL_HANDLE;
/* A Boolean argument: only the low byte counts. */
typedef int32_t VXL_BOOL32;
/* A bitmap of the drawing layer (see vxl_bitmap.h for reading its pixels). */
typedef struct GpBitmap GpBitmap;

/* ---- Process-wide ------------------------------------------------------------------------ */

/* 1.150005. */
VXL_API double VXL_CALL VEXLARION_GetVersion(void);
/* 0 lets the error reporter show messages, any other value suppresses them (the default is 1).
   Returns 1. */
VXL_API int32_t VXL_CALL VEXLARION_SetSilentMode(int32_t Mode);
/* Start-up and shut-down of the drawing layer, counted: the first start-up starts it (0 when
   that fails), the shut-down that brings the count back to 0 stops it, extra shut-downs do
   nothing. Pair every successful start-up with one shut-down. Rendering needs it started. */
VXL_API int32_t VXL_CALL VEXLARION_StartupGdip(void);
VXL_API void VXL_CALL VEXLARION_ShutdownGdip(void);

/* ---- Loading ----------------------------------------------------------------------------- */

/* A new handle for the PDF file FileName, or NULL: no such file, a file that is not a PDF
   that can be read (both without a message), a file that cannot be opened, or encryption
   that cannot be undone (an /Encrypt entry that is not a dictionary, an unknown crypt
   method). An encrypted document loads without its password (see VEXLARION_SetPasswordW2). */
VXL_API VXL_HANDLE VXL_CALL VEXLARION_LoadFromFileW2(const char16_t* FileName);
/* The same from a stream (vxl_com.h). The library holds its own reference for as long as the
   handle lives (large sources are read on demand), so the caller may release its reference
   right after the call. */
VXL_API VXL_HANDLE VXL_CALL VEXLARION_LoadFromStream2(IStream* Stream);
/* Frees the handle and everything it owns; 1, or 0 for a NULL, closed or unknown handle. */
VXL_API int32_t VXL_CALL VEXLARION_Close(VXL_HANDLE h);

/* ---- Encryption -------------------------------------------------------------------------- */

/* 1 while the document is encrypted and no password has been accepted. */
VXL_API int32_t VXL_CALL VEXLARION_HasEncryption2(VXL_HANDLE h);
/* 0 none (or a password was accepted), 1 RC4 40-bit, 2 RC4 128-bit, 3 AES 128-bit,
   4 AES 256-bit, -1 encrypted and the password not yet accepted. */
VXL_API int32_t VXL_CALL VEXLARION_GetEncryptionScheme2(VXL_HANDLE h);
/* Tries Password as the user and as the owner password: 1 when the document is encrypted and
   the password is accepted (the pages become readable), otherwise 0, also for a document that
   is not encrypted. The password is converted to Windows-1252; one with a character outside
   that code page is refused. The library keeps no copy of it. */
VXL_API int32_t VXL_CALL VEXLARION_SetPasswordW2(VXL_HANDLE h, const char16_t* Password);

/* ---- Pages ------------------------------------------------------------------------------- */
/* The page calls work on the selected page; those marked (*) select page 1 first when no page
   is selected. Without a page tree (an encrypted document before its password) they answer
   0, 0.0 or NULL. */

VXL_API int32_t VXL_CALL VEXLARION_PageCount2(VXL_HANDLE h);
/* Selects page PageNo (1 = first): 1 when it is then the selected page; 0 for a number out of
   range (the selection stays) or a page that cannot be read (no page stays selected). */
VXL_API int32_t VXL_CALL VEXLARION_SelectPage2(VXL_HANDLE h, int32_t PageNo);
/* The selected page number, 0 when none. */
VXL_API int32_t VXL_CALL VEXLARION_GetCurrentPage(VXL_HANDLE h);
/* (*) The page size in points (1/72 inch): the crop box, else the media box, else 612 x 792. */
VXL_API double VXL_CALL VEXLARION_PageWidth2(VXL_HANDLE h);
VXL_API double VXL_CALL VEXLARION_PageHeight2(VXL_HANDLE h);
/* (*) The page's /Rotate in degrees as the file gives it (not normalised). */
VXL_API int32_t VXL_CALL VEXLARION_PageRotation2(VXL_HANDLE h);

/* ---- Document information ---------------------------------------------------------------- */

/* Index 0: the header version ("1.7"); 1 Author, 2 Title, 3 Subject, 4 Keywords, 5 Creator,
   6 Producer, 7 CreationDate, 8 ModDate (as written, such as "D:20240102..."); any other
   index: "". Empty while an encrypted document awaits its password, and for an entry of
   more than 1 MiB (reported). */
VXL_API const char16_t* VXL_CALL VEXLARION_GetDescriptionW2(VXL_HANDLE h, int32_t Index);
/* (*) The XMP metadata packet of the catalogue, "" when there is none or when it is larger
   than 16 MiB (reported). */
VXL_API const char16_t* VXL_CALL VEXLARION_GetMetadataW2(VXL_HANDLE h);

/* ---- Images of the selected page --------------------------------------------------------- */

/* (*) The number of images of the selected page. */
VXL_API int32_t VXL_CALL VEXLARION_GetImageCount(VXL_HANDLE h);
/* (*) Image Index (0-based), NULL outside 0..count-1. The bitmap stays the library's: never
   dispose of it; it is freed when another page is selected or the handle is closed. */
VXL_API GpBitmap* VXL_CALL VEXLARION_GetImage(VXL_HANDLE h, int32_t Index);
/* (*) The image's resolution in dots per inch as placed on the page; the outputs are left
   untouched for an index out of range. */
VXL_API void VXL_CALL VEXLARION_GetImageResolution(VXL_HANDLE h, int32_t Index, float* ResX, float* ResY);

/* ---- Rendering --------------------------------------------------------------------------- */
/* Both draw the selected page, page 1 when none is selected, at Dpi dots per inch (at least
   0.01; 72 draws one pixel per point), turned clockwise by Rotate degrees on top of the
   page's own /Rotate (each taken to a multiple of 90 toward zero); with RenderAnnotations the
   page's annotations are drawn after its content. The handle's rendering mode and offsets
   apply. The drawing layer must be started (VEXLARION_StartupGdip). Failures of a pass are
   reported through the error reporter and give 0. Unused is ignored (any value). */

/* Renders into a new Width x Height bitmap in 32 bpp premultiplied ARGB, cleared to opaque
   white (in the printer's rendering mode it stays transparent black where the page draws
   nothing), the page's top-left corner at the bitmap's; the page is Ceil(width * Dpi / 72) by
   Ceil(height * Dpi / 72) pixels (exchanged for 90 and 270). *Bitmap receives the bitmap as
   soon as it exists, and from then on it is the caller's (VxlDisposeImage), also when the
   result is 0; it is NULL when none was made (a side below 1 or above 262144 pixels, a bitmap
   above the byte limit, a resolution that is not a number of at least 0.01 in single precision,
   the drawing layer not started, no page tree). 1 when the page was rendered; 0 also when its
   content was cut at the decoding ceiling (64 MiB per stream and per page), after drawing what
   was decoded. */
VXL_API int32_t VXL_CALL VEXLARION_Rasterize2(VXL_HANDLE h, double Dpi, int32_t Unused, GpBitmap** Bitmap,
                                              int32_t Width, int32_t Height, int32_t Rotate,
                                              VXL_BOOL32 RenderAnnotations);
/* Renders onto a device context (vxl_bitmap.h), clearing it to opaque white first unless the
   rendering mode is the printer's. 1 when the page was rendered. */
VXL_API int32_t VXL_CALL VEXLARION_RasterizeToDC2(VXL_HANDLE h, double Dpi, int32_t Unused, VXL_HDC DC,
                                                  int32_t Rotate, VXL_BOOL32 RenderAnnotations);

/* ---- Options of the handle --------------------------------------------------------------- */

/* The device renderings are meant for: 0 any, 1 screen (the default), 2 printer; other
   values are ignored. */
VXL_API void VXL_CALL VEXLARION_SetRenderingMode2(VXL_HANDLE h, int32_t Mode);
/* Render offsets in points (0 by default): the page moves right and down by Value * Dpi / 72
   pixels. */
VXL_API void VXL_CALL VEXLARION_SetOffsetX2(VXL_HANDLE h, int32_t Value);
VXL_API void VXL_CALL VEXLARION_SetOffsetY2(VXL_HANDLE h, int32_t Value);
/* The separator between the fields of the text formats with positions ("|||" by default);
   the text is copied. */
VXL_API void VXL_CALL VEXLARION_SetFieldDelimiterW2(VXL_HANDLE h, const char16_t* Delimiter);
/* The page-text format: 0 words, 1 words with positions (the default), 2 words with positions
   and fonts; other values are ignored. */
VXL_API void VXL_CALL VEXLARION_SetExtraTextExtractionEx2(VXL_HANDLE h, int32_t Option);

/* ---- Text of the selected page --------------------------------------------------------------

   The words of a page are extracted once per handle and page, then shared by the three calls.
   Coordinates are points from the top-left corner of the page box, y downward. */

/* The page text in the handle's format: 0 the words, a blank between the words of a line and
   CR LF between lines; 1 one line per word: the x and y of its lower-left, lower-right,
   upper-right and upper-left corners, each followed by the field delimiter, then the word,
   then CR LF; 2 the same lines starting with the font name and the font size, each followed by
   the delimiter. Numbers have '.' and at most five decimals. The result lives in the handle's
   string buffer (see Conventions); "" without a page. */
VXL_API const char16_t* VXL_CALL VEXLARION_GetTextW2(VXL_HANDLE h);
/* The words wholly inside the rectangle, joined as in format 0; all words when the four values
   are -1. Same buffer rules. */
VXL_API const char16_t* VXL_CALL VEXLARION_GetTextAreaW(VXL_HANDLE h, float Left, float Top, float Width,
                                                        float Height);
/* Searches the page for Text: terms separated by blanks (a part in double quotes is one term);
   one term matches a word that contains it, several terms consecutive words on one baseline
   equal to them. Counting Occurence occurrences from the word *Index (0-based), returns 1 with
   the box of the last one in *Left, *Top, *Width, *Height and *Index set to the word after its
   first word, where the next search continues; 0 with the outputs untouched otherwise (also
   when a pointer is NULL). */
VXL_API uint8_t VXL_CALL VEXLARION_FindTextW(VXL_HANDLE h, const char16_t* Text, VXL_BOOL32 CaseSensitive,
                                             float* Left, float* Top, float* Width, float* Height,
                                             int32_t Occurence, int32_t* Index);

#ifdef __cplusplus
}
#endif

#endif
