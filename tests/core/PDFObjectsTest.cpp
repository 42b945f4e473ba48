/*
 * Covers the object model behind the parser: how objects are made, written as text, looked up,
 * linked and released. The document registers each object its factory makes, while containers hold
 * plain pointers to them, so releasing an object depends on whether something still holds it. Each
 * object caches its own text and drops it when it is itself changed, not when something inside it
 * changes. References get their target through a resolver that the document calls, with guards
 * against loops and endless chains.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <map>

#include "core/uPDFParser.h"
#include "support/MessageCapture.h"

using namespace vx;

namespace {

// A document whose indirect objects are a map filled by the test.
struct Doc {
  TPDFDocument doc;
  // Keyed by object number and generation. The pointers are borrowed: the objects stay registered
  // with doc.
  std::map<std::pair<int32_t, int32_t>, TPDFObject*> indirect;
  Doc() {
    // The resolver captures this, so a Doc must stay where it was built. It reads the map when
    // called, which lets a test parse a reference first and supply its target afterwards.
    doc.SetIndirectObjectResolver([this](int32_t n, int32_t g) -> TPDFObject* {
      auto it = indirect.find({n, g});
      return it == indirect.end() ? nullptr : it->second;
    });
  }
  // A failed check here is reported but does not stop the calling test, which goes on with
  // whatever AsDictionary returns.
  TPDFDictionary* Dict(std::string_view text) {
    TPDFObject* o = doc.ParseObject(text);
    EXPECT_TRUE(IsDictionary(o)) << text;
    return AsDictionary(o);
  }
};

}  // namespace

TEST(PDFObjects, FactorySetsKindAndValueAndRegistersInOrder) {
  TPDFDocument doc;
  ASSERT_EQ(doc.ObjectsCount(), 1);  // the trailer
  EXPECT_TRUE(IsDictionary(doc.Trailer()));
  TPDFObject* r = doc.CreateObjectReference(12, 3);
  TPDFObject* n = doc.CreateObjectNumeric(2.5f);
  TPDFObject* s = doc.CreateObjectString("x");
  TPDFObject* nm = doc.CreateObjectName("N");
  TPDFObject* b = doc.CreateObjectBoolean(true);
  TPDFStream* st = doc.CreateObjectStream("raw");
  EXPECT_EQ(r->DataType(), TPDFDataType::dtReference);
  EXPECT_EQ(r->RefObjNum(), 12);
  EXPECT_EQ(r->RefGenNum(), 3);
  EXPECT_EQ(n->NumValue(), 2.5f);
  EXPECT_TRUE(IsString(s) && IsName(nm) && IsBoolean(b) && b->BoolValue());
  // Streams and containers have no data type of their own; their kind is told by IsStream, IsArray
  // and IsDictionary.
  EXPECT_EQ(st->DataType(), TPDFDataType::dtUnknown);
  EXPECT_EQ(st->StrValue(), "raw");
  // The stream's dictionary is registered before the stream itself.
  ASSERT_EQ(doc.ObjectsCount(), 8);
  EXPECT_EQ(doc.RegisteredObject(6), st->Dictionary());
  EXPECT_EQ(doc.RegisteredObject(7), st);
  EXPECT_EQ(doc.RegisteredObject(8), nullptr);
  for (int i = 0; i < doc.ObjectsCount(); ++i) EXPECT_EQ(doc.RegisteredObject(i)->PDFDocument(), &doc);
}

TEST(PDFObjects, TypeTestsAndDictionaryOf) {
  TPDFDocument doc;
  TPDFStream* st = doc.CreateObjectStream("");
  TPDFDictionary* d = doc.CreateObjectDictionary();
  TPDFArray* a = doc.CreateObjectArray();
  // A stream has a dictionary but is not one. Code that accepts either should go through
  // GetDictionaryOf, which gives null for other kinds and for null.
  EXPECT_FALSE(IsDictionary(st));
  EXPECT_TRUE(IsStream(st));
  EXPECT_EQ(GetDictionaryOf(st), st->Dictionary());
  EXPECT_EQ(GetDictionaryOf(d), d);
  EXPECT_EQ(GetDictionaryOf(a), nullptr);
  EXPECT_EQ(GetDictionaryOf(nullptr), nullptr);
  EXPECT_EQ(Dereference(nullptr), nullptr);
  EXPECT_EQ(Dereference(a), a);
  for (auto f : {IsDictionary, IsArray, IsStream, IsNumeric, IsName, IsString, IsBoolean, IsReference})
    EXPECT_FALSE(f(nullptr));
  // Containers keep dtUnknown and are no scalar kind.
  EXPECT_FALSE(IsNumeric(a) || IsName(d) || IsString(st));
}

TEST(PDFObjects, SerialisesByteExact) {
  TPDFDocument doc;
  struct Case {
    TPDFObject* obj;
    std::string text;
  };
  TPDFArray* a = doc.CreateObjectArray();
  for (float v : {1.0f, 2.0f, 3.0f}) a->Append(doc.CreateObjectNumeric(v));
  TPDFArray* withNil = doc.CreateObjectArray();
  withNil->Append(doc.CreateObjectNull());
  // A null pointer in an array takes a place but writes nothing, unlike the null object before it,
  // which writes "null".
  withNil->Append(nullptr);
  withNil->Append(doc.CreateObjectReference(12, 0));
  TPDFDictionary* inner = doc.CreateObjectDictionary();
  inner->PutEntry({doc.CreateObjectName("B"), doc.CreateObjectNumeric(1)});
  TPDFDictionary* outer = doc.CreateObjectDictionary();
  outer->PutEntry({doc.CreateObjectName("A"), inner});
  outer->PutEntry({doc.CreateObjectName("C"), doc.CreateObjectBoolean(false)});
  TPDFStream* st = doc.CreateObjectStream("abc");
  st->Dictionary()->PutEntry({doc.CreateObjectName("Length"), doc.CreateObjectNumeric(3)});
  TPDFObject* unknown = doc.CreateObjectNull();
  // Set directly to get a scalar of no known kind, which serialises to empty text.
  unknown->FDataType = TPDFDataType::dtUnknown;

  // Strings escape parentheses, backslash and line feed but keep the byte 0x80 as it is. Names
  // write special bytes as # and two hex digits, so a space becomes #20. Numbers are written from
  // the stored single, which is why 0.1 shows the digits of its nearest single. Small values stop
  // at twenty decimals: -7e-30 has nothing left there and becomes "0", without a minus sign.
  Case cases[] = {
      {doc.CreateObjectNull(), "null"},
      {doc.CreateObjectBoolean(true), "true"},
      {doc.CreateObjectString("a(b)\\c\n\x80"), "(a\\(b\\)\\\\c\\n\x80)"},
      {doc.CreateObjectName("A B#/"), "/A#20B#23#2F"},
      {doc.CreateObjectReference(12, 0), "12 0 R"},
      {doc.CreateObjectNumeric(612), "612"},
      {doc.CreateObjectNumeric(0.1f), "0.100000001490116"},
      {doc.CreateObjectNumeric(-0.5f), "-0.5"},
      {doc.CreateObjectNumeric(0), "0"},
      {doc.CreateObjectNumeric(16777217.0f), "16777216"},  // single precision
      {doc.CreateObjectNumeric(1e-6f), "0.00000099999999747524"},
      {doc.CreateObjectNumeric(-1e20f), "-100000002004087734272"},
      {doc.CreateObjectNumeric(-7e-30f), "0"},
      {unknown, ""},
      {a, "[ 1 2 3 ]"},
      {doc.CreateObjectArray(), "[ ]"},
      {withNil, "[ null 12 0 R ]"},
      {doc.CreateObjectDictionary(), "<<\n>>\n"},
      // A value whose text ends with a line feed gets no second one.
      {outer, "<<\n/A <<\n/B 1\n>>\n/C false\n>>\n"},
      {st, "<<\n/Length 3\n>>\nstream\nabc\nendstream"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.obj->AsAnsiString(), c.text);
}

TEST(PDFObjects, TinyAndHugeNumbersReadBack) {
  TPDFDocument doc;
  for (float v : {1e-6f, 3.5e-12f, 1e15f, 3.4e38f, -0.00001f, 123456.789f}) {
    const AnsiString& text = doc.CreateObjectNumeric(v)->AsAnsiString();
    // PDF numbers have no exponent form, so even 1e-6 and 3.4e38 must be written out in full.
    EXPECT_EQ(text.find_first_of("eE"), AnsiString::npos) << text;
    TPDFObject* back = doc.ParseObject(text);
    ASSERT_TRUE(IsNumeric(back)) << text;
    // Equality is exact on purpose: the text has to carry enough digits to give back the same
    // single.
    EXPECT_EQ(back->NumValue(), v) << text;
  }
}

TEST(PDFObjects, NumbersUseDotUnderCommaLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale call may overwrite the storage behind the returned
  // pointer.
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
    GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  std::locale prevGlobal = std::locale::global(std::locale(""));
  TPDFDocument doc;
  EXPECT_EQ(doc.CreateObjectNumeric(0.1f)->AsAnsiString(), "0.100000001490116");
  EXPECT_EQ(doc.CreateObjectNumeric(-2.25f)->AsAnsiString(), "-2.25");
  TPDFObject* parsed = doc.ParseObject("1.5");
  ASSERT_TRUE(IsNumeric(parsed));
  EXPECT_EQ(parsed->NumValue(), 1.5f);
  // Both settings belong to the whole process and would leak into later tests. Setting the global
  // C++ locale can change the C locale too, so the saved C locale is restored last.
  std::locale::global(prevGlobal);
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(PDFObjects, CacheIsPerObjectAndClearedOnlyByOwnChanges) {
  TPDFDocument doc;
  TPDFDictionary* d = doc.CreateObjectDictionary();
  TPDFObject* v = doc.CreateObjectString("old");
  d->PutEntry({doc.CreateObjectName("K"), v});
  EXPECT_EQ(d->AsAnsiString(), "<<\n/K (old)\n>>\n");
  // The change clears the text of v alone. A container that was already written keeps its old text
  // until it is changed or cleared itself, so code that edits a nested value must also clear the
  // containers around it. The PutEntry below does this for d, and the new value then appears
  // together with the new entry.
  v->SetStrValue("new");
  EXPECT_EQ(v->AsAnsiString(), "(new)");
  EXPECT_EQ(d->AsAnsiString(), "<<\n/K (old)\n>>\n");  // the container keeps its text
  d->PutEntry({doc.CreateObjectName("L"), doc.CreateObjectNull()});
  EXPECT_EQ(d->AsAnsiString(), "<<\n/K (new)\n/L null\n>>\n");

  TPDFArray* a = doc.CreateObjectArray();
  EXPECT_EQ(a->AsAnsiString(), "[ ]");
  a->Append(doc.CreateObjectNumeric(1));
  EXPECT_EQ(a->AsAnsiString(), "[ 1 ]");
  a->Remove(0);
  EXPECT_EQ(a->AsAnsiString(), "[ ]");

  TPDFStream* st = doc.CreateObjectStream("a");
  EXPECT_EQ(st->AsAnsiString(), "<<\n>>\nstream\na\nendstream");
  // These two fields hold the decoded form of the stream's data. SetValue has to discard them
  // together with the text, or the decoded form would belong to the old data.
  st->FUnfiltred = true;
  st->FUnfiltredValue = "decoded";
  st->SetValue("b");
  EXPECT_FALSE(st->FUnfiltred);
  EXPECT_EQ(st->FUnfiltredValue, "");
  EXPECT_EQ(st->AsAnsiString(), "<<\n>>\nstream\nb\nendstream");
  TPDFDictionary* nd = doc.CreateObjectDictionary();
  nd->PutEntry({doc.CreateObjectName("X"), doc.CreateObjectNumeric(1)});
  st->SetDict(nd);
  EXPECT_EQ(st->Dictionary(), nd);
  EXPECT_EQ(st->AsAnsiString(), "<<\n/X 1\n>>\nstream\nb\nendstream");
}

// Documents hold tens of thousands of scalars: the text cache is made only when asked for and
// given back when cleared, and a scalar stays small.
TEST(PDFObjects, TextCacheIsMadeOnDemandAndGivenBack) {
  TPDFDocument doc;
  TPDFObject* n = doc.CreateObjectNumeric(12);
  TPDFArray* a = doc.CreateObjectArray();
  a->Append(n);
  // Creating and appending make no text.
  for (TPDFObject* o : {n, static_cast<TPDFObject*>(a)}) EXPECT_FALSE(o->HasCachedText());
  // Writing the array asks each item for its text, so the number is cached along with it.
  EXPECT_EQ(a->AsAnsiString(), "[ 12 ]");
  EXPECT_TRUE(n->HasCachedText() && a->HasCachedText());
  // Clearing does not reach down: the item keeps its text.
  a->ClearCache();
  EXPECT_FALSE(a->HasCachedText());
  EXPECT_EQ(a->AsAnsiString(), "[ 12 ]");
  n->FNumValue = 13;  // a field set directly: the text stays until the cache is cleared
  EXPECT_EQ(n->AsAnsiString(), "12");
  n->ClearCache();
  EXPECT_EQ(n->AsAnsiString(), "13");
  // Guards the memory cost of each scalar. A field added to TPDFObject counts against this limit
  // for all the objects of a document.
  EXPECT_LE(sizeof(TPDFObject), 72u);
}

// Capacity grows to 1.1 times its size, rounded, and by at least one slot. Up to ten items this
// means one slot per append; a full 10 becomes 11, and a full 11 gives 12.1 and becomes 12.
TEST(PDFObjects, ArrayGrowthRemoveAndClear) {
  TPDFDocument doc;
  TPDFArray* a = doc.CreateObjectArray();
  EXPECT_EQ(a->FAllocatedItems, 0);
  for (int i = 0; i < 10; ++i) {
    a->Append(doc.CreateObjectNumeric(static_cast<float>(i)));
    EXPECT_EQ(a->FAllocatedItems, i + 1);
  }
  a->Append(doc.CreateObjectNumeric(10));
  EXPECT_EQ(a->FAllocatedItems, 11);
  a->Append(doc.CreateObjectNumeric(11));
  EXPECT_EQ(a->FAllocatedItems, 12);  // 11 * 1.1 rounded
  // Growth by a tenth: thousands of items need few reallocations.
  int grows = 0;
  for (int i = 12; i < 5000; ++i) {
    int before = a->FAllocatedItems;
    a->Append(doc.CreateObjectNumeric(static_cast<float>(i)));
    // Counts an append only if it changed the capacity. Growing from 12 to 5000 by a tenth each
    // time takes about ln(417) / ln(1.1) = 63 steps, so the limit of 100 leaves room for rounding,
    // while growth by one slot would need thousands.
    grows += a->FAllocatedItems != before;
  }
  EXPECT_LT(grows, 100);
  EXPECT_EQ(a->ItemCount(), 5000);
  EXPECT_EQ(a->GetArrayItem(4999)->NumValue(), 4999.0f);
  EXPECT_EQ(a->GetArrayItem(5000), nullptr);
  EXPECT_EQ(a->GetArrayItem(-1), nullptr);

  int registered = doc.ObjectsCount();
  int capacity = a->FAllocatedItems;
  TPDFObject* second = a->GetArrayItem(1);
  // The later items move down one place and the capacity stays, so item 1 is now item 0.
  a->Remove(0);
  EXPECT_EQ(a->ItemCount(), 4999);
  EXPECT_EQ(a->FAllocatedItems, capacity);
  EXPECT_EQ(a->GetArrayItem(0), second);
  // Handed to the registry while still held, so it stays registered.
  EXPECT_EQ(doc.ObjectsCount(), registered);
  // After the removal the last index is 4998, so both 4999 and -1 are out of range and ignored.
  a->Remove(4999);
  a->Remove(-1);
  EXPECT_EQ(a->ItemCount(), 4999);
  EXPECT_TRUE(a->HasChild(second));
  // Gives back the slots but not the objects: the items stay registered with the document.
  a->Clear();
  EXPECT_EQ(a->ItemCount(), 0);
  EXPECT_EQ(a->FAllocatedItems, 0);
  EXPECT_FALSE(a->HasChild(second));
  EXPECT_EQ(doc.ObjectsCount(), registered);
}

TEST(PDFObjects, RemoveObjectFreesOnlyWhatNothingHolds) {
  TPDFDocument doc;
  TPDFDictionary* d = doc.CreateObjectDictionary();
  TPDFObject* name = doc.CreateObjectName("Held");
  d->PutEntry({doc.CreateObjectName("K"), name});
  int count = doc.ObjectsCount();
  // The dictionary still holds the name as a value, so the request is refused without an error.
  doc.RemoveObject(name);
  EXPECT_EQ(doc.ObjectsCount(), count);
  // PutEntry swaps out the value but leaves the old one registered, so the count is taken again
  // before the next removal. The parser differs here: it frees the values that a repeated key
  // replaces.
  d->PutEntry({doc.CreateObjectName("K"), doc.CreateObjectNumeric(1)});  // no longer held
  count = doc.ObjectsCount();
  doc.RemoveObject(name);
  EXPECT_EQ(doc.ObjectsCount(), count - 1);
  doc.RemoveObject(name);  // no longer registered: nothing happens
  EXPECT_EQ(doc.ObjectsCount(), count - 1);

  // A scalar's Empty hands itself over.
  TPDFObject* loose = doc.CreateObjectNull();
  count = doc.ObjectsCount();
  // The object is gone after this call, so loose must not be used again.
  loose->Empty();
  EXPECT_EQ(doc.ObjectsCount(), count - 1);

  // An object held only by a stream's dictionary stays; so do a stream's dictionary and the trailer.
  TPDFStream* st = doc.CreateObjectStream("x");
  TPDFObject* len = doc.CreateObjectNumeric(1);
  st->Dictionary()->PutEntry({doc.CreateObjectName("Length"), len});
  count = doc.ObjectsCount();
  // Three refusals in a row: a value inside a stream's dictionary, the dictionary of a live
  // stream, and the trailer, which the document itself holds.
  doc.RemoveObject(len);
  doc.RemoveObject(st->Dictionary());
  doc.RemoveObject(doc.Trailer());
  EXPECT_EQ(doc.ObjectsCount(), count);
  EXPECT_EQ(st->Dictionary()->FindValueByKeyName("Length", false), len);

  // Replacing a stream's dictionary lets the old one go.
  TPDFDictionary* old = st->Dictionary();
  TPDFDictionary* repl = doc.CreateObjectDictionary();
  count = doc.ObjectsCount();
  // The count falls by exactly one. The old dictionary goes, but its key and its number stay
  // registered.
  st->SetDict(repl);
  EXPECT_EQ(doc.ObjectsCount(), count - 1);
  for (int i = 0; i < doc.ObjectsCount(); ++i) EXPECT_NE(doc.RegisteredObject(i), old);
  // If the dictionary in place were released before the new one is stored, setting the same one
  // twice would free it.
  st->SetDict(repl);  // the same dictionary again is kept
  EXPECT_EQ(st->Dictionary(), repl);
  EXPECT_EQ(doc.ObjectsCount(), count - 1);

  // Empty of a dictionary hands over its keys and values but keeps its entries.
  TPDFDictionary* e = doc.CreateObjectDictionary();
  e->PutEntry({doc.CreateObjectName("A"), doc.CreateObjectNumeric(1)});
  // The keys and values are still held at that moment, and the dictionary remains usable, unlike
  // the scalar above. Clear is the call that drops the entries.
  e->Empty();
  EXPECT_EQ(e->EntriesCount(), 1);
  e->Clear();
  EXPECT_EQ(e->EntriesCount(), 0);
}

TEST(PDFObjects, DictionaryEntriesKeepFirstPositionAndLastValue) {
  TPDFDocument doc;
  TPDFDictionary* d = doc.CreateObjectDictionary();
  TPDFObject* k2 = doc.CreateObjectName("A");
  TPDFObject* v2 = doc.CreateObjectNumeric(2);
  d->PutEntry({doc.CreateObjectName("A"), doc.CreateObjectNumeric(1)});
  d->PutEntry({doc.CreateObjectName("B"), doc.CreateObjectNumeric(5)});
  // The key object is replaced along with the value, though both keys read "A". A pointer to the
  // earlier key is therefore no longer the one in the entry.
  d->PutEntry({k2, v2});
  ASSERT_EQ(d->EntriesCount(), 2);
  EXPECT_EQ(d->GetDictionaryEntry(0).Key, k2);
  EXPECT_EQ(d->GetDictionaryEntry(0).Value, v2);
  EXPECT_EQ(d->FindIndexByKeyName("B"), 1);
  EXPECT_EQ(d->FindIndexByKeyName("b"), -1);  // case-sensitive
  // An index out of range yields an entry whose key and value are both null, so callers can read a
  // field without checking the index first.
  EXPECT_EQ(d->GetDictionaryEntry(2).Key, nullptr);
  EXPECT_EQ(d->GetDictionaryEntry(-1).Value, nullptr);
  EXPECT_TRUE(d->HasChild(k2) && d->HasChild(v2));
}

TEST(PDFObjects, TypedLookupsAndDefaults) {
  Doc t;
  TPDFDictionary* d = t.Dict(
      "<< /Half 2.5 /Odd 3.5 /Neg -2.5 /Str (5) /Text (Text) /Name /Text /Pt [1 2] /Pt3 [1 2 3]"
      " /Box [0 0 612 792] /RefBox [0 0 7 0 R 792] /R 7 0 R /Dangling 99 0 R /Chain 8 0 R"
      " /Type /Page /Huge 99999999999 >>");
  // Added after the parse: the references in d are resolved at lookup time.
  t.indirect[{7, 0}] = t.doc.CreateObjectNumeric(42);
  // Object 8 is itself a reference to 7, which makes /Chain a chain of two steps.
  t.indirect[{8, 0}] = t.doc.CreateObjectReference(7, 0);

  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  EXPECT_EQ(d->FindValueByKeyNameInt("Half", false, -1), 2);
  EXPECT_EQ(d->FindValueByKeyNameInt("Odd", false, -1), 4);
  EXPECT_EQ(d->FindValueByKeyNameInt("Neg", false, -1), -2);
  // A string that looks like a number is not converted; the default is returned.
  EXPECT_EQ(d->FindValueByKeyNameInt("Str", false, -1), -1);
  EXPECT_EQ(d->FindValueByKeyNameInt("Absent", false, 9), 9);
  EXPECT_EQ(d->FindValueByKeyNameInt("Huge", false, 0), INT32_MAX);  // clamped, never UB
  EXPECT_EQ(d->FindValueByKeyNameDbl("Half", false, 0), 2.5f);
  EXPECT_EQ(d->FindValueByKeyNameDbl("Name", false, 7), 7.0f);
  // This lookup accepts names, not strings, so (Text) gives the default and /Text gives its value.
  EXPECT_EQ(d->FindValueByKeyNameStr("Text", false, "dflt"), "dflt");
  EXPECT_EQ(d->FindValueByKeyNameStr("Name", false, "dflt"), "Text");
  EXPECT_EQ(d->DictType(), "Page");

  // References: followed one level on request.
  EXPECT_TRUE(IsReference(d->FindValueByKeyName("R", false)));
  EXPECT_EQ(d->FindValueByKeyNameInt("R", true, -1), 42);
  EXPECT_EQ(d->FindValueByKeyNameInt("R", false, -1), -1);
  EXPECT_EQ(d->FindValueByKeyName("Dangling", true), nullptr);
  EXPECT_TRUE(IsReference(d->FindValueByKeyName("Dangling", false)));
  EXPECT_TRUE(IsReference(d->FindValueByKeyName("Chain", true)));  // not a chain
  // One step leads to another reference, which is not a number, so the default comes back and not
  // 42.
  EXPECT_EQ(d->FindValueByKeyNameInt("Chain", true, -1), -1);

  TPointF p = d->FindValueByKeyNamePoint("Pt", false, MakePointF(-1, -1));
  EXPECT_EQ(p.X, 1);
  EXPECT_EQ(p.Y, 2);
  // A point needs exactly two items; with three the default is returned.
  EXPECT_EQ(d->FindValueByKeyNamePoint("Pt3", false, MakePointF(-1, -1)).X, -1);

  // The two rectangle readers place the same four numbers differently. This one takes them as
  // Left, Top, Right, Bottom in array order. ArrayToRect reads the second as Bottom and the fourth
  // as Top, so [0 0 612 792] has Top 0 here and Top 792 there.
  TRectF r = d->FindValueByKeyNameRect("Box", false, MakeRectF(-1, -1, -1, -1));
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Right, 612);
  EXPECT_EQ(r.Bottom, 792);
  TRectF ar = MakeRectF(-1, -1, -1, -1);
  ASSERT_TRUE(ArrayToRect(d->FindValueByKeyName("Box", false), ar));
  EXPECT_EQ(ar.Left, 0);
  EXPECT_EQ(ar.Top, 792);
  EXPECT_EQ(ar.Right, 612);
  EXPECT_EQ(ar.Bottom, 0);

  // An item that is a reference makes the array unfit, even to a number.
  TRectF untouched = MakeRectF(5, 6, 7, 8);
  EXPECT_FALSE(ArrayToRect(d->FindValueByKeyName("RefBox", false), untouched));
  EXPECT_EQ(untouched.Left, 5);
  // The flag follows a reference that is the value itself, not those inside the array, so the
  // default is still returned.
  EXPECT_EQ(d->FindValueByKeyNameRect("RefBox", true, MakeRectF(5, 6, 7, 8)).Bottom, 8);
  EXPECT_FALSE(ArrayToRect(d->FindValueByKeyName("Pt", false), untouched));
  EXPECT_FALSE(ArrayToRect(nullptr, untouched));
}

TEST(PDFObjects, SelfReferencingResolutionGivesNil) {
  TPDFDocument doc;
  // Starts as a non-null marker that is compared but not dereferenced, so the null seen later must
  // come from the nested call.
  TPDFObject* seenInside = reinterpret_cast<TPDFObject*>(1);
  TPDFObject* value = doc.CreateObjectNumeric(3);
  int calls = 0;
  // The first two branches need different guards. Asking for 5 while 5 is being resolved is
  // refused, yet the outer call still delivers its value. Asking for 6 leads to 1006, 1007 and so
  // on, where no number repeats, so only the depth limit ends it.
  doc.SetIndirectObjectResolver([&](int32_t n, int32_t g) -> TPDFObject* {
    ++calls;
    if (n == 5) seenInside = doc.ResolveReference(5, g);  // a decode that follows itself
    if (n == 6) return doc.ResolveReference(n + 1000, g);  // an endless chain of new objects
    if (n > 1000) return doc.ResolveReference(n + 1, g);
    return value;
  });
  EXPECT_EQ(doc.ResolveReference(5, 0), value);
  EXPECT_EQ(seenInside, nullptr);
  calls = 0;
  EXPECT_EQ(doc.ResolveReference(6, 0), nullptr);
  // The resolver runs once per level until the limit is reached. The refused innermost call gives
  // null, and each level passes that null up.
  EXPECT_EQ(calls, TPDFDocument::kMaxResolveDepth);
  // Works only if both guards were released on the way out; a leftover depth would make this
  // ordinary request fail.
  EXPECT_EQ(doc.ResolveReference(9, 0), value);  // the guard unwinds completely

  TPDFDocument plain;  // no resolver installed
  EXPECT_EQ(plain.CreateObjectReference(1, 0)->GetReferencedObject(), nullptr);
  EXPECT_EQ(plain.CreateObjectNumeric(1)->GetReferencedObject(), nullptr);
}

TEST(PDFObjects, SetDictSharesEntriesOrReparsesFromAnotherDocument) {
  TPDFDocument a, b;
  auto* src = AsDictionary(a.ParseObject("<< /A 1 /B [ (x) /N ] >>"));
  ASSERT_NE(src, nullptr);
  TPDFDictionary* same = a.CreateObjectDictionary();
  same->PutEntry({a.CreateObjectName("Old"), a.CreateObjectNull()});
  // Reading the text first fills the cache, so the comparison further down also proves that
  // SetDict cleared it.
  EXPECT_EQ(same->AsAnsiString(), "<<\n/Old null\n>>\n");
  // Within one document the entries are shared: both dictionaries point to the same value objects,
  // and a change to one of them is a change for both.
  same->SetDict(src);
  ASSERT_EQ(same->EntriesCount(), 2);
  EXPECT_EQ(same->GetDictionaryEntry(1).Value, src->GetDictionaryEntry(1).Value);
  EXPECT_EQ(same->AsAnsiString(), src->AsAnsiString());

  b.FLastState = TLumarexStatus::lxGenericError;
  TPDFDictionary* other = b.CreateObjectDictionary();
  // Objects belong to one document, so another document gets its own copies by parsing the text of
  // the source. That parse also resets the last state, so an error recorded earlier in b is lost.
  other->SetDict(src);
  EXPECT_EQ(b.FLastState, TLumarexStatus::lxOK);
  ASSERT_EQ(other->EntriesCount(), 2);
  TPDFObject* item = other->GetDictionaryEntry(1).Value;
  EXPECT_EQ(item->PDFDocument(), &b);
  EXPECT_NE(item, src->GetDictionaryEntry(1).Value);
  EXPECT_EQ(other->AsAnsiString(), "<<\n/A 1\n/B [ (x) /N ]\n>>\n");
}

TEST(PDFObjects, ArrayToMatrixNeedsSixNumbers) {
  TPDFDocument doc;
  TPDFMatrix m = MakeMatrix(9, 9, 9, 9, 9, 9);
  ASSERT_TRUE(ArrayToMatrix(doc.ParseObject("[1 2 3 4 5.5 -6]"), m));
  EXPECT_EQ(m.a, 1);
  EXPECT_EQ(m.d, 4);
  EXPECT_EQ(m.e, 5.5f);
  EXPECT_EQ(m.f, -6);
  // The matrix must stay untouched on failure, so a caller can preset a default and ignore the
  // result. The rejected inputs have five items, seven items, a string, a reference as the sixth
  // item, and no array at all.
  TPDFMatrix keep = MakeMatrix(9, 9, 9, 9, 9, 9);
  for (const char* bad : {"[1 2 3 4 5]", "[1 2 3 4 5 6 7]", "[1 2 3 4 5 (6)]", "[1 2 3 4 5 6 0 R]", "<< >>"})
    EXPECT_FALSE(ArrayToMatrix(doc.ParseObject(bad), keep)) << bad;
  EXPECT_EQ(keep.a, 9);
}

// Large dictionaries are looked up through an index; it must follow every change of the entries.
TEST(PDFObjects, LargeDictionaryLookupsFollowChanges) {
  Doc d;
  std::string text = "<<";
  for (int i = 0; i < 100; ++i) text += " /K" + std::to_string(i) + " " + std::to_string(i);
  text += " /K7 700 >>";  // a repeated key keeps the first position and the last value
  TPDFDictionary* dict = d.Dict(text);
  ASSERT_EQ(dict->GetEntriesCount(), 100);
  EXPECT_EQ(dict->FindIndexByKeyName("K42"), 42);
  EXPECT_EQ(dict->FindValueByKeyNameInt("K7", false, -1), 700);
  EXPECT_EQ(dict->FindIndexByKeyName("K100"), -1);

  // This key was just looked up in vain, so a remembered miss would show here. It gets position
  // 100.
  dict->PutEntry({d.doc.CreateObjectName("K100"), d.doc.CreateObjectNumeric(5)});
  EXPECT_EQ(dict->FindValueByKeyNameInt("K100", false, -1), 5);
  dict->PutEntry({d.doc.CreateObjectName("K3"), d.doc.CreateObjectNumeric(33)});
  EXPECT_EQ(dict->FindValueByKeyNameInt("K3", false, -1), 33);

  // An entry appended directly.
  dict->Entries.push_back({d.doc.CreateObjectName("Other"), d.doc.CreateObjectNumeric(9)});
  EXPECT_EQ(dict->FindIndexByKeyName("Other"), 101);

  TPDFDictionary* small = d.Dict("<< /A 1 >>");
  // The dictionary shrinks from 102 entries to one, and an index kept from before would still find
  // K42 at a position that no longer exists.
  dict->SetDict(small);
  EXPECT_EQ(dict->FindIndexByKeyName("K42"), -1);
  EXPECT_EQ(dict->FindValueByKeyNameInt("A", false, -1), 1);
}
