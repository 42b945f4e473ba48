/*
 * Checks how a document lists its optional content groups and works out whether each is shown,
 * printed and exported. Each test builds a small document from a trailer and numbered objects,
 * then asks for the groups; asking for the count loads them if that has not happened yet. A
 * group's own /Usage gives its states first, and the default configuration under /D then overrides
 * viewing and printing.
 */
#include <gtest/gtest.h>

#include "core/InMemoryDocument.h"

namespace vx {
namespace {

using vxtest::InMemoryDocument;

TEST(OptionalContent, GroupsWithTheirUsageStates) {
  InMemoryDocument d;
  d.SetTrailer("<< /Root 1 0 R >>");
  d.Add(1, "<< /Type /Catalog /OCProperties 2 0 R >>");
  // Of the seven items two give no group: 13 has another type and 99 does not exist. The others
  // keep their order, so group 14 gets index 4. The dictionary written directly in the array has
  // no object number, and its serialised text serves as UniqueRef.
  d.Add(2, "<< /OCGs [10 0 R 11 0 R 12 0 R 13 0 R 99 0 R << /Type /OCG /Name (Direct) >> 14 0 R] "
           "/D << /OFF [10 0 R] >> >>");
  d.Add(10, "<< /Type /OCG /Name (Layer \\(one\\)) >>");
  d.Add(11, "<< /Type /OCG /Name 20 0 R /Usage << /View << /ViewState /OFF >> >> >>");
  d.Add(12,
        "<< /Type /OCG /Usage 21 0 R >>");
  d.Add(13, "<< /Type /OCMD /OCGs [10 0 R] >>");  // not a group
  // The type is itself a reference and must be followed. The name keeps its four bytes, byte order
  // mark included, and /Zoom has no effect, as the limits stay at -1.
  d.Add(14, "<< /Type 22 0 R /Name <FEFF0041> /Usage << /Export << /ExportState /ON >> "
            "/Zoom << /min 1 /max 2 >> >> >>");
  d.Add(20, "(Hidden)");
  // A state name counts as on only if it is exactly "ON", while a /View without /ViewState leaves
  // viewing on.
  d.Add(21, "<< /Print << /PrintState /OFF >> /Export << /ExportState /Off >> "
            "/View << /Other 1 >> >>");
  d.Add(22, "/OCG");

  ASSERT_EQ(d.doc.OCGCount(), 5);
  struct Expect {
    const char* ref;
    std::string name;
    bool view, print, exp;
  };
  const Expect expected[] = {
      {"10 0 R", "Layer (one)", false, false, true},  // off in the default configuration
      {"11 0 R", "Hidden", false, true, true},
      {"12 0 R", "", true, false, false},  // "Off" is not "ON"
      {"<<\n/Type /OCG\n/Name (Direct)\n>>\n", "Direct", true, true, true},
      {"14 0 R", std::string("\xFE\xFF\x00\x41", 4), true, true, true},
  };
  for (int i = 0; i < 5; ++i) {
    TOCG g = d.doc.GetOCG(i);
    EXPECT_EQ(g.UniqueRef, expected[i].ref) << i;
    EXPECT_EQ(g.Name, expected[i].name) << i;
    EXPECT_EQ(g.ViewStateON, expected[i].view) << i;
    EXPECT_EQ(g.PrinterStateON, expected[i].print) << i;
    EXPECT_EQ(g.ExportStateON, expected[i].exp) << i;
    EXPECT_EQ(g.ZoomMin, -1.0f);
    EXPECT_EQ(g.ZoomMax, -1.0f);
  }
  // An index outside the list gives an empty record.
  EXPECT_EQ(d.doc.GetOCG(5).UniqueRef, "");
  EXPECT_EQ(d.doc.GetOCG(-1).UniqueRef, "");
}

// The default configuration: /BaseState for the groups it does not list, /ON and /OFF for those
// it does; viewing and printing follow it, export keeps the group's own state.
TEST(OptionalContent, DefaultConfigurationSetsTheStates) {
  struct Case {
    const char* config;
    bool a, b;  // view states of groups 10 and 11
  };
  // The sixth case reads /OFF through object 5, which lists group 10, while /Unchanged leaves
  // group 11 as it was. References to objects that are not groups, and items that are no
  // references, are passed over in the second list.
  const Case cases[] = {
      {"", true, true},
      {"/D << >>", true, true},
      {"/D << /OFF [11 0 R 77 0 R /x] >>", true, false},
      {"/D << /BaseState /OFF >>", false, false},
      {"/D << /BaseState /OFF /ON [10 0 R] >>", true, false},
      {"/D << /BaseState /Unchanged /OFF 5 0 R >>", false, true},
      {"/D 6 0 R", false, false},
  };
  for (const Case& c : cases) {
    InMemoryDocument d;
    d.SetTrailer("<< /Root 1 0 R >>");
    d.Add(1, "<< /Type /Catalog /OCProperties 2 0 R >>");
    d.Add(2, std::string("<< /OCGs [10 0 R 11 0 R] ") + c.config + " >>");
    d.Add(5, "[10 0 R]");
    d.Add(6, "<< /BaseState /OFF >>");
    d.Add(10, "<< /Type /OCG >>");
    // This group's own state is ON, so the cases that expect false for it show that the
    // configuration wins.
    d.Add(11, "<< /Type /OCG /Usage << /View << /ViewState /ON >> >> >>");
    ASSERT_EQ(d.doc.OCGCount(), 2) << c.config;
    EXPECT_EQ(d.doc.GetOCG(0).ViewStateON, c.a) << c.config;
    EXPECT_EQ(d.doc.GetOCG(0).PrinterStateON, c.a) << c.config;
    EXPECT_EQ(d.doc.GetOCG(1).ViewStateON, c.b) << c.config;
    EXPECT_TRUE(d.doc.GetOCG(0).ExportStateON) << c.config;
  }
}

// FOCLoaded is set even when nothing is found, so the search is not repeated. In the third case
// object 3 does hold a valid group, but /OCGs must be a direct array.
TEST(OptionalContent, ReadOnceAndEmptyWithoutProperties) {
  struct Case {
    const char* catalog;
    const char* props;
  };
  const Case cases[] = {
      {"<< /Type /Catalog >>", "null"},
      {"<< /Type /Catalog /OCProperties 2 0 R >>", "[1 2]"},
      {"<< /Type /Catalog /OCProperties 2 0 R >>", "<< /OCGs 3 0 R >>"},  // not followed
      {"<< /Type /Catalog /OCProperties 2 0 R >>", "<< /OCGs [ ] >>"},
  };
  for (const Case& c : cases) {
    InMemoryDocument d;
    d.SetTrailer("<< /Root 1 0 R >>");
    d.Add(1, c.catalog);
    d.Add(2, c.props);
    d.Add(3, "[10 0 R]");
    d.Add(10, "<< /Type /OCG >>");
    d.doc.LoadDocumentOC();
    EXPECT_TRUE(d.doc.FOCLoaded) << c.props;
    EXPECT_EQ(d.doc.OCGCount(), 0) << c.props;
  }
  InMemoryDocument d;
  d.SetTrailer("<< /Root 1 0 R >>");
  d.Add(1, "<< /OCProperties << /OCGs [10 0 R] >> >>");
  d.Add(10, "<< /Type /OCG >>");
  d.doc.LoadDocumentOC();
  // A second load must not append the same group again.
  d.doc.LoadDocumentOC();
  EXPECT_EQ(d.doc.OCGCount(), 1);
}

}  // namespace
}  // namespace vx
