// The standard 14 fonts: the names they are recognised by, their installed substitutes and metrics.
#include "fonts/FontTables.h"

namespace vx {

// The row number is the font's identity: SelectSystemFont stores it as Standard, and
// ExpectedFamily indexes its own table with it. Row 0 stays empty because 0 means no standard
// font. Each name needs its closing star, or the search will miss it. Hyphen and comma styles are
// both listed because the lookup runs before styles are rewritten.
const char* const StandardFontPatterns[15] = {
    "",
    "Courier*CourierNew*CourierNewPSMT*",
    "Courier-Bold*Courier,Bold*CourierNew-Bold*CourierNew,Bold*CourierNewPS-BoldMT*",
    "Courier-BoldOblique*Courier,BoldItalic*CourierNew-BoldItalic*CourierNew,BoldItalic*CourierNewPS-BoldItalicMT*",
    "Courier-Oblique*Courier,Italic*CourierNew-Italic*CourierNew,Italic*CourierNewPS-ItalicMT*",
    "Helvetica*Arial*ArialMT*",
    "Helvetica-Bold*Helvetica,Bold*Arial-Bold*Arial,Bold*Arial-BoldMT*",
    "Helvetica-BoldOblique*Helvetica-BoldItalic*Helvetica,BoldItalic*Arial-BoldItalic*Arial,BoldItalic*Arial-BoldItalicMT*",
    "Helvetica-Oblique*Helvetica-Italic*Helvetica,Italic*Arial-Italic*Arial,Italic*Arial-ItalicMT*",
    "Times-Roman*TimesNewRoman*TimesNewRomanPS*TimesNewRomanPSMT*Times New Roman*",
    "Times-Bold*TimesNewRoman-Bold*TimesNewRoman,Bold*TimesNewRomanPS-Bold*TimesNewRomanPS-BoldMT*Times New Roman-Bold*",
    "Times-Italic*TimesNewRoman-Italic*TimesNewRoman,Italic*TimesNewRomanPS-Italic*TimesNewRomanPS-ItalicMT*",
    "Times-BoldItalic*TimesNewRoman-BoldItalic*TimesNewRoman,BoldItalic*TimesNewRomanPS-BoldItalic*TimesNewRomanPS-BoldItalicMT*",
    "Symbol*",
    "ZapfDingbats*",
};

// Rows match StandardFontPatterns one for one. Names are written without blanks, and styles as
// ",Bold", ",Italic" or ",BoldItalic", since SelectSystemFont cuts off exactly these endings and
// compares the rest with blank-free family names.
const char* const StandardFontSubstitutes[15] = {
    "",
    "CourierNew",
    "CourierNew,Bold",
    "CourierNew,BoldItalic",
    "CourierNew,Italic",
    "Arial",
    "Arial,Bold",
    "Arial,BoldItalic",
    "Arial,Italic",
    "TimesNewRoman",
    "TimesNewRoman,Bold",
    "TimesNewRoman,Italic",
    "TimesNewRoman,BoldItalic",
    "Symbol",
    "ZapfDingbats",
};

// Rows follow the same numbering, so moving a row here or there would give a font another's
// metrics. Rows 13 and 14 hold equal values.
const TStandardFontMetrics StandardFontMetrics[15] = {
    {{0, 0, 0, 0}, 0, 0},
    {{-28, -250, 628, 805}, 629, -157},
    {{-113, -250, 749, 801}, 626, -142},
    {{-56, -250, 868, 801}, 626, -142},
    {{-28, -250, 742, 805}, 629, -157},
    {{-166, -225, 1000, 931}, 718, -207},
    {{-170, -228, 1003, 962}, 718, -207},
    {{-174, -228, 1114, 962}, 718, -207},
    {{-170, -225, 1116, 931}, 718, -207},
    {{-168, -218, 1000, 898}, 683, -217},
    {{-168, -218, 1000, 935}, 676, -205},
    {{-169, -217, 1010, 883}, 683, -205},
    {{-200, -218, 996, 921}, 699, -205},
    {{-180, -293, 1090, 1010}, 699, -205},
    {{-180, -293, 1090, 1010}, 699, -205},
};

}  // namespace vx
