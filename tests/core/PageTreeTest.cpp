#include <gtest/gtest.h>

#include <string>

#include "core/InMemoryDocument.h"
#include "support/MessageCapture.h"

namespace vx {
namespace {

using vxtest::InMemoryDocument;
using vxtest::MessageCapture;

// A page whose MediaBox width tells it apart: page k is k*100 points wide.
std::string Page(int parent, int width) {
  return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 " +
         std::to_string(width) + " 500] >>";
}

int SelectedWidth(TPages& pages, int pageNo) {
  if (pages.SelectPage(pageNo) != TLumarexStatus::lxOK || pages.PageNo() != pageNo) return -1;
  return static_cast<int>(pages.GetPageWidth());
}

class PageTree : public ::testing::Test {
 protected:
  void SetUp() override {
    d.SetTrailer("<< /Root 1 0 R >>");
    d.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  }
  InMemoryDocument d;
};

TEST_F(PageTree, NestedNodesAreWalkedAndSkippedByCount) {
  // 2: [ 3 (Pages: 10, 11) 12 4 (Pages: 5 (Pages: 13, 14), 15) ]
  d.Add(2, "<< /Type /Pages /Count 6 /Kids [3 0 R 12 0 R 4 0 R] >>");
  d.Add(3, "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [10 0 R 11 0 R] >>");
  d.Add(4, "<< /Type /Pages /Parent 2 0 R /Count 3 /Kids [5 0 R 15 0 R] >>");
  d.Add(5, "<< /Type /Pages /Parent 4 0 R /Count 2 /Kids [13 0 R 14 0 R] >>");
  d.Add(10, Page(3, 100));
  d.Add(11, Page(3, 200));
  d.Add(12, Page(2, 300));
  d.Add(13, Page(5, 400));
  d.Add(14, Page(5, 500));
  d.Add(15, Page(4, 600));
  TPages& pages = d.MakePages();
  EXPECT_EQ(pages.GetPageCount(), 6);
  for (int order : {0, 1}) {  // forwards, then backwards (from the cache)
    for (int i = 1; i <= 6; ++i) {
      int p = order == 0 ? i : 7 - i;
      EXPECT_EQ(SelectedWidth(pages, p), p * 100) << "page " << p;
    }
  }
}

// Nodes whose counts are wrong: each walk trusts the counts, so numbering depends on the page
// asked for. Selecting pages one after the other (the walk resumes) must find what a walk for
// each page alone finds.
TEST_F(PageTree, ResumedWalksFindWhatFreshWalksFind) {
  // 2: [ 3 (Count 2: 10 11 12) 13 4 (Count 5: 14 5 (Count 1: 15 16) 17) 18 ]
  d.Add(2, "<< /Type /Pages /Count 12 /Kids [3 0 R 13 0 R 4 0 R 18 0 R] >>");
  d.Add(3, "<< /Type /Pages /Count 2 /Kids [10 0 R 11 0 R 12 0 R] >>");
  d.Add(4, "<< /Type /Pages /Count 5 /Kids [14 0 R 5 0 R 17 0 R] >>");
  d.Add(5, "<< /Type /Pages /Count 1 /Kids [15 0 R 16 0 R] >>");
  for (int n = 10; n <= 18; ++n) d.Add(n, Page(2, n * 10));
  const int orders[][12] = {
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
      {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
      {2, 7, 3, 9, 1, 12, 6, 4, 11, 5, 8, 10},
  };
  for (const auto& order : orders) {
    TPages walked(&d.doc, AsDictionary(d.doc.ResolveReference(2, 0)));
    MessageCapture messages;
    for (int n : order) {
      TPages fresh(&d.doc, AsDictionary(d.doc.ResolveReference(2, 0)));
      const TLumarexStatus expected = fresh.SelectPage(n);
      EXPECT_EQ(walked.SelectPage(n), expected) << "page " << n;
      EXPECT_EQ(walked.PageDict(), fresh.PageDict()) << "page " << n;
    }
  }
}

TEST_F(PageTree, SelectingPagesInOrderWalksTheTreeOnce) {
  // A flat node of 3000 pages and one of 3000 under nodes of 10.
  const int n = 3000;
  std::string flat, nested;
  for (int i = 0; i < n; ++i) {
    flat += std::to_string(100 + i) + " 0 R ";
    d.Add(100 + i, Page(3, 1));
  }
  for (int g = 0; g < n / 10; ++g) {
    std::string kids;
    for (int i = 0; i < 10; ++i) kids += std::to_string(100 + g * 10 + i) + " 0 R ";
    d.Add(10000 + g, "<< /Type /Pages /Count 10 /Kids [" + kids + "] >>");
    nested += std::to_string(10000 + g) + " 0 R ";
  }
  d.Add(2, "<< /Type /Pages /Count " + std::to_string(2 * n) + " /Kids [3 0 R 4 0 R] >>");
  d.Add(3, "<< /Type /Pages /Count " + std::to_string(n) + " /Kids [" + flat + "] >>");
  d.Add(4, "<< /Type /Pages /Count " + std::to_string(n) + " /Kids [" + nested + "] >>");
  TPages& pages = d.MakePages();
  const int before = d.resolves;
  for (int i = 1; i <= 2 * n; ++i) ASSERT_EQ(pages.SelectPage(i), TLumarexStatus::lxOK) << i;
  EXPECT_LT(d.resolves - before, 3 * n);  // about one reference per page and per node
}

TEST_F(PageTree, PagesNodeIsSkippedByItsCountWithoutDescending) {
  // The node's own Kids lead nowhere: page 4 is found only by skipping it whole.
  d.Add(2, "<< /Type /Pages /Count 4 /Kids [3 0 R 4 0 R] >>");
  d.Add(3, "<< /Type /Pages /Count 3 /Kids [99 0 R] >>");
  d.Add(4, Page(2, 400));
  TPages& pages = d.MakePages();
  EXPECT_EQ(SelectedWidth(pages, 4), 400);
}

TEST_F(PageTree, DirectKidsAndNonDictionariesAreSkippedAndNotCounted) {
  d.Add(2,
        "<< /Type /Pages /Count 4 /Kids [ << /Type /Page /MediaBox [0 0 9 9] >> 10 0 R 11 0 R "
        "12 0 R 13 0 R ] >>");
  d.Add(10, Page(2, 100));
  d.Add(11, "<< /Parent 2 0 R /MediaBox [0 0 999 999] >>");  // no Type: a page
  d.Add(12, "42");                                           // not a dictionary
  d.Add(13, Page(2, 200));
  TPages& pages = d.MakePages();
  EXPECT_EQ(SelectedWidth(pages, 1), 100);
  EXPECT_EQ(SelectedWidth(pages, 2), 999);
  EXPECT_EQ(SelectedWidth(pages, 3), 200);
  MessageCapture messages;
  EXPECT_EQ(pages.SelectPage(4), TLumarexStatus::lxCantLoadPageDict);
  EXPECT_EQ(pages.PageNo(), 0);
  EXPECT_EQ(pages.PageDict(), nullptr);
  EXPECT_TRUE(messages.Contains("Cant find Page Dict"));
}

TEST_F(PageTree, KidsTellNodesFromPagesWhateverTheirType) {
  // Kid 3 is a node by its /Kids, kid 4 a page by having none, whatever /Type they carry.
  struct Case {
    const char* nodeType;
    const char* pageType;
  } cases[] = {{"/Type /Pages", "/Type /Template"}, {"/Type /Template", "/Type /Font"}, {"", ""}};
  for (const Case& c : cases) {
    InMemoryDocument t;
    t.SetTrailer("<< /Root 1 0 R >>");
    t.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    t.Add(2, "<< /Type /Pages /Count 3 /Kids [3 0 R 4 0 R] >>");
    t.Add(3, std::string("<< ") + c.nodeType + " /Parent 2 0 R /Count 2 /Kids [10 0 R 11 0 R] >>");
    t.Add(4, std::string("<< ") + c.pageType + " /Parent 2 0 R /MediaBox [0 0 300 500] >>");
    t.Add(10, Page(3, 100));
    t.Add(11, Page(3, 200));
    TPages& pages = t.MakePages();
    EXPECT_EQ(SelectedWidth(pages, 1), 100) << c.nodeType;
    EXPECT_EQ(SelectedWidth(pages, 2), 200) << c.nodeType;
    EXPECT_EQ(SelectedWidth(pages, 3), 300) << c.pageType;
  }
}

TEST_F(PageTree, OutOfRangeOrSamePageChangesNothing) {
  d.Add(2, "<< /Type /Pages /Count 2 /Kids [10 0 R 11 0 R] >>");
  d.Add(10, Page(2, 100));
  d.Add(11, Page(2, 200));
  TPages& pages = d.MakePages();
  ASSERT_EQ(pages.SelectPage(2), TLumarexStatus::lxOK);
  TPDFDictionary* dict = pages.PageDict();
  for (int n : {0, -1, 3, 2}) {
    EXPECT_EQ(pages.SelectPage(n), TLumarexStatus::lxOK) << n;
    EXPECT_EQ(pages.PageNo(), 2);
    EXPECT_EQ(pages.PageDict(), dict);
  }
}

TEST_F(PageTree, RootWithoutKidsOrWithoutTreeReachesNoPage) {
  d.Add(2, "<< /Type /Pages /Count 2 >>");
  TPages& pages = d.MakePages();
  MessageCapture messages;
  EXPECT_EQ(pages.SelectPage(1), TLumarexStatus::lxCantLoadPageDict);
  EXPECT_TRUE(messages.Contains("Cant find Page Dict"));

  TPages empty(&d.doc, nullptr);
  EXPECT_EQ(empty.GetPageCount(), 0);
  EXPECT_EQ(empty.SelectPage(1), TLumarexStatus::lxOK);
  EXPECT_EQ(empty.PageNo(), 0);
  EXPECT_EQ(empty.GetPageWidth(), 612);
  EXPECT_EQ(empty.GetPageHeight(), 792);
}

TEST_F(PageTree, CyclesThroughKidsEnd) {
  // Node 3 lists itself and the root; node 4 and 5 list each other.
  d.Add(2, "<< /Type /Pages /Count 9 /Kids [2 0 R 3 0 R] >>");
  d.Add(3, "<< /Type /Pages /Count 9 /Kids [3 0 R 2 0 R 10 0 R 4 0 R] >>");
  d.Add(4, "<< /Type /Pages /Count 9 /Kids [5 0 R] >>");
  d.Add(5, "<< /Type /Pages /Count 9 /Kids [4 0 R 11 0 R] >>");
  d.Add(10, Page(3, 100));
  d.Add(11, Page(5, 200));
  TPages& pages = d.MakePages();
  MessageCapture messages;
  EXPECT_EQ(SelectedWidth(pages, 1), 100);
  EXPECT_EQ(SelectedWidth(pages, 2), 200);
  EXPECT_EQ(pages.SelectPage(3), TLumarexStatus::lxCantLoadPageDict);
  EXPECT_EQ(pages.SelectPage(9), TLumarexStatus::lxCantLoadPageDict);
}

TEST_F(PageTree, HugeOrNegativeCountSizesNothing) {
  d.Add(2, "<< /Type /Pages /Count 2000000000 /Kids [3 0 R 10 0 R] >>");
  d.Add(3, "<< /Type /Pages /Count 1999998976 /Kids [11 0 R] >>");
  d.Add(10, Page(2, 100));
  d.Add(11, Page(3, 200));
  TPages& pages = d.MakePages();
  EXPECT_EQ(pages.GetPageCount(), 2000000000);
  MessageCapture messages;
  // Page 1999998977 comes after the skipped node; the cache is not sized by the count.
  EXPECT_EQ(SelectedWidth(pages, 1999998977), 100);
  EXPECT_EQ(SelectedWidth(pages, 1), 200);
  EXPECT_EQ(pages.SelectPage(2000000000), TLumarexStatus::lxCantLoadPageDict);

  InMemoryDocument n;
  n.SetTrailer("<< /Root 1 0 R >>");
  n.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  n.Add(2, "<< /Type /Pages /Count -5 /Kids [3 0 R 10 0 R] >>");
  n.Add(3, "<< /Type /Pages /Count -7 /Kids [] >>");
  n.Add(10, Page(2, 100));
  TPages& neg = n.MakePages();
  EXPECT_EQ(neg.GetPageCount(), 0);
  EXPECT_EQ(neg.SelectPage(1), TLumarexStatus::lxOK);
  EXPECT_EQ(neg.PageNo(), 0);
}

}  // namespace
}  // namespace vx
