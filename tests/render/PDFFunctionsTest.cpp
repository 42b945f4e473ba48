#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/uPDFFunctions.h"
#include "support/MessageCapture.h"
#include "support/ObjectFixture.h"

using namespace vx;

namespace {

struct Functions : vxtest::ObjectFixture {
  std::unique_ptr<TPDFFunction> Dict(std::string_view text) { return CreatePDFFunction(Parse(text)); }
  std::unique_ptr<TPDFFunction> WithStream(std::string_view dict, std::string data) {
    return CreatePDFFunction(Stream(dict, std::move(data)));
  }
  // A calculator over Inputs inputs with Outputs outputs in [-1e10, 1e10].
  std::unique_ptr<TPDFFunction> Calculator(std::string program, int inputs, int outputs) {
    std::string dict = "<< /FunctionType 4 /Domain [";
    for (int i = 0; i < inputs; ++i) dict += " -10000000000 10000000000";
    dict += "] /Range [";
    for (int i = 0; i < outputs; ++i) dict += " -10000000000 10000000000";
    return WithStream(dict + "] >>", std::move(program));
  }
};

std::vector<float> Apply(TPDFFunction& f, std::vector<float> in) {
  std::vector<float> out;
  f.Transform(in, out);
  return out;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

TEST(PDFFunctions, ExponentialInterpolatesWithItsExponent) {
  struct Case {
    const char* dict;
    float in;
    std::vector<float> out;
  };
  const Case cases[] = {
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >>", 0.5f, {0.25f}},
      {"<< /FunctionType 2 /Domain [0 1] /N 2 >>", 0.5f, {0.25f}},  // C0 0, C1 1, one output
      {"<< /FunctionType 2 /Domain [0 1] >>", 0.5f, {0.5f}},        // N 1
      {"<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>", 0.25f, {0.75f, 0, 0.25f}},
      {"<< /FunctionType 2 /Domain [0 1] /N 2 >>", 3.0f, {1.0f}},  // input clipped to the domain
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [4] /Range [0 2] >>", 1.0f, {2.0f}},
      {"<< /FunctionType 2 /Domain [0 1] /C1 [4] >>", 1.0f, {4.0f}},  // no range, no clip
  };
  Functions fx;
  for (const auto& c : cases) {
    auto f = fx.Dict(c.dict);
    ASSERT_TRUE(f) << c.dict;
    EXPECT_EQ(f->FunctionType(), TPDFFunctionType::ftExponential);
    EXPECT_EQ(Apply(*f, {c.in}), c.out) << c.dict;
  }
}

TEST(PDFFunctions, StitchingChoosesBySubdomainAndReencodes) {
  Functions fx;
  auto f = fx.Dict(
      "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
      "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] >>"
      "<< /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [20] >> ] >>");
  ASSERT_TRUE(f);
  ASSERT_EQ(f->FuncCount(), 2);
  struct Case {
    float in, out;
  };
  // The second sub-function from 0.5 on; each sub-domain is stretched onto [0 1].
  for (const Case c : {Case{0.49f, 0.98f}, {0.5f, 10.0f}, {0.75f, 15.0f}, {1.0f, 20.0f}, {7.0f, 20.0f}, {0.0f, 0.0f}}) {
    const auto out = Apply(*f, {c.in});
    ASSERT_EQ(out.size(), 1u) << c.in;
    EXPECT_NEAR(out[0], c.out, 1e-5) << c.in;
  }
  // The input array takes the clipped, re-encoded value.
  std::vector<float> in{0.75f}, out;
  f->Transform(in, out);
  EXPECT_FLOAT_EQ(in[0], 0.5f);
}

TEST(PDFFunctions, SampledInterpolatesBetweenSamples) {
  Functions fx;
  auto f = fx.WithStream("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>",
                         Bytes({0, 255}));
  ASSERT_TRUE(f);
  struct Case {
    float in, out;
  };
  for (const Case c : {Case{0.2f, 0.2f}, {0.5f, 0.5f}, {0.9f, 0.9f}, {1.0f, 1.0f}, {-3.0f, 0.0f}, {4.0f, 1.0f}}) {
    const auto out = Apply(*f, {c.in});
    ASSERT_EQ(out.size(), 1u) << c.in;
    EXPECT_NEAR(out[0], c.out, 1e-6) << c.in;
  }
  // Two inputs: bilinear between the four samples around the position.
  auto g = fx.WithStream("<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 255] /Decode [0 255] /Size [2 2] "
                         "/BitsPerSample 8 >>",
                         Bytes({0, 60, 120, 240}));
  ASSERT_TRUE(g);
  const struct {
    float x, y, out;
  } cases[] = {{0, 0, 0}, {1, 1, 240}, {0.5f, 0.5f, 105}, {0.25f, 0, 15}, {1, 0.5f, 150}, {0, 0.75f, 90}};
  for (const auto& c : cases) {
    const auto out = Apply(*g, {c.x, c.y});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0], c.out, 1e-4) << c.x << "," << c.y;
  }
  // At most four inputs are interpolated (16 samples an output): a fifth between two samples
  // takes the one below. Samples are 255 where the fifth input's index is 1.
  auto h = fx.WithStream("<< /FunctionType 0 /Domain [0 1 0 1 0 1 0 1 0 1] /Range [0 255] /Decode [0 255] "
                         "/Size [2 2 2 2 2] /BitsPerSample 8 >>",
                         std::string(16, '\0') + std::string(16, '\xFF'));
  ASSERT_TRUE(h);
  EXPECT_NEAR(Apply(*h, {0, 0, 0, 0, 0.5f})[0], 127.5f, 1e-3);
  EXPECT_NEAR(Apply(*h, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f})[0], 0.0f, 1e-3);
}

TEST(PDFFunctions, SampledReadsEveryBitWidth) {
  Functions fx;
  struct Case {
    const char* what;
    int bits;
    std::string data;
    std::vector<float> expected;  // the decoded samples at inputs 0, 1, 2
  };
  const Case cases[] = {
      // 12 bits: 0x123 0x456 0xABC, crossing byte boundaries.
      {"12 bits", 12, Bytes({0x12, 0x34, 0x56, 0xAB, 0xC0}), {0x123, 0x456, 0xABC}},
      {"4 bits", 4, Bytes({0x5F, 0x30}), {5, 15, 3}},
      {"1 bit", 1, Bytes({0xA0}), {1, 0, 1}},
      {"16 bits", 16, Bytes({0x01, 0x02, 0xFF, 0xFF, 0, 7}), {0x0102, 0xFFFF, 7}},
      {"24 bits", 24, Bytes({0, 0, 1, 0x80, 0, 0, 0xFF, 0xFF, 0xFF}), {1, 0x800000, 0xFFFFFF}},
      // Bytes past the data read as 0: the third sample has half its bits.
      {"short data", 8, Bytes({9, 8}), {9, 8, 0}},
      {"a sample cut by the end", 12, Bytes({0xFF, 0xFF, 0xFF, 0xF0}), {0xFFF, 0xFFF, 0xF00}},
  };
  for (const auto& c : cases) {
    const std::string max = std::to_string((1u << c.bits) - 1);
    auto f = fx.WithStream("<< /FunctionType 0 /Domain [0 2] /Size [3] /BitsPerSample " + std::to_string(c.bits) +
                               " /Decode [0 " + max + "] /Range [0 " + max + "] >>",
                           c.data);
    ASSERT_TRUE(f) << c.what;
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Apply(*f, {float(x)}), std::vector<float>{c.expected[size_t(x)]}) << c.what << " " << x;
  }
}

TEST(PDFFunctions, SampledWith32BitsReachesBothDecodeEnds) {
  Functions fx;
  auto f = fx.WithStream("<< /FunctionType 0 /Domain [0 1] /Range [-10 10] /Decode [-2 3] /Size [2] /BitsPerSample 32 >>",
                         Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  ASSERT_TRUE(f);
  EXPECT_EQ(Apply(*f, {0.0f}), std::vector<float>{-2.0f});
  EXPECT_EQ(Apply(*f, {1.0f}), std::vector<float>{3.0f});
}

TEST(PDFFunctions, SampledTwoInputsUseTheFirstInputAsTheFastestDimension) {
  Functions fx;
  // Size [2 3], two outputs: sample pair (x, y) starts at (x + 2y) * 2.
  std::string data;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) data += Bytes({10 * y + x, 100 + 10 * y + x});
  auto f = fx.WithStream(
      "<< /FunctionType 0 /Domain [0 1 0 2] /Range [0 255 0 255] /Decode [0 255 0 255] /Size [2 3] /BitsPerSample 8 >>",
      data);
  ASSERT_TRUE(f);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x)
      EXPECT_EQ(Apply(*f, {float(x), float(y)}), (std::vector<float>{float(10 * y + x), float(100 + 10 * y + x)}))
          << x << "," << y;
  // A missing second input reads as 0.
  EXPECT_EQ(Apply(*f, {1.0f}), (std::vector<float>{1, 101}));
  // The domain clip is written back into the inputs the caller gave.
  std::vector<float> in{5.0f, -1.0f}, out;
  f->Transform(in, out);
  EXPECT_EQ(in, (std::vector<float>{1.0f, 0.0f}));
  EXPECT_EQ(out, (std::vector<float>{1, 101}));
}

TEST(PDFFunctions, SampledSizesBeyondTheDataNeitherAllocateNorReadOutside) {
  Functions fx;
  // Declared sizes of about 1e18 samples over four bytes of data: positions past the data read 0.
  auto f = fx.WithStream(
      "<< /FunctionType 0 /Domain [0 1 0 1 0 1] /Range [0 1] /Size [1000000000 1000000000 1000000000] /BitsPerSample 8 >>",
      Bytes({255, 255, 255, 255}));
  ASSERT_TRUE(f);
  EXPECT_EQ(Apply(*f, {0, 0, 0}), std::vector<float>{1.0f});
  EXPECT_EQ(Apply(*f, {1, 1, 1}), std::vector<float>{0.0f});
  EXPECT_EQ(Apply(*f, {0.5f, 0.5f, 0.5f}), std::vector<float>{0.0f});
  // Negative, zero and missing sizes, and widths outside 1..32, stay inside the data too.
  for (const char* dict : {"<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [-5] /BitsPerSample 8 >>",
                           "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 8 >>",
                           "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 64 >>",
                           "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] >>"}) {
    auto g = fx.WithStream(dict, Bytes({255}));
    ASSERT_TRUE(g) << dict;
    const auto out = Apply(*g, {1.0f});
    ASSERT_EQ(out.size(), 1u) << dict;
    EXPECT_TRUE(out[0] == 0.0f || out[0] == 1.0f) << dict;
  }
}

TEST(PDFFunctions, SampledTablesWithoutCacheGiveTheSameValues) {
  // More samples than are decoded in advance: read from the data at each evaluation.
  Functions fx;
  const int64_t n = TPDFFunction::MaxCachedSamples + 16;
  std::string data(size_t(n), '\0');
  for (int64_t i = 0; i < n; ++i) data[size_t(i)] = char(i * 7);
  auto f = fx.WithStream("<< /FunctionType 0 /Domain [0 " + std::to_string(n - 1) + "] /Range [0 255] /Decode [0 255] /Size [" +
                             std::to_string(n) + "] /BitsPerSample 8 >>",
                         data);
  ASSERT_TRUE(f);
  for (int64_t i : {int64_t(0), int64_t(1), n / 2, n - 1})
    EXPECT_EQ(Apply(*f, {float(i)}), std::vector<float>{float(uint8_t(i * 7))}) << i;
}

struct CalcCase {
  const char* program;
  std::vector<float> in;
  std::vector<float> out;
};

TEST(PDFFunctions, CalculatorOperators) {
  const CalcCase cases[] = {
      {"{ 2 mul }", {0.3f}, {0.6f}},
      {"{ 1 2 3 3 1 roll }", {}, {3, 1, 2}},
      {"{ 1 2 3 3 -1 roll }", {}, {2, 3, 1}},
      {"{ 1 2 3 3 4 roll }", {}, {3, 1, 2}},
      {"{ 1 2 3 1000 1 roll }", {}, {3, 1, 2}},  // the count is bounded by the stack
      {"{ 1 eq { 5 } { 0 } ifelse }", {1}, {5}},
      {"{ 1 eq { 5 } { 0 } ifelse }", {0.3f}, {0}},
      {"{ 1 eq { 5 } { 0 } ifelse }", {2}, {0}},
      {"{ 1 { 1 { 7 } if } if }", {}, {7}},
      {"{ 1 { 0 { 7 } if 8 } if }", {}, {8}},
      {"{ 0 { 9 } if }", {}, {0}},
      {"{ { 1 } pop 1 { 2 } if }", {}, {1}},  // "if" runs the first pending block
      {"{ 1 0 atan }", {}, {90}},
      {"{ 0 -1 atan }", {}, {180}},
      {"{ -1 0 atan }", {}, {270}},
      {"{ 90 sin }", {}, {1}},
      {"{ 180 cos }", {}, {-1}},
      {"{ 2.7 cvi }", {}, {2}},
      {"{ -2.7 cvi }", {}, {-2}},
      {"{ 2.5 round }", {}, {3}},
      {"{ -2.5 round }", {}, {-2}},
      {"{ 2.5 truncate -2.5 ceiling -2.5 floor }", {}, {2, -2, -3}},
      {"{ 1 3 bitshift }", {}, {8}},
      {"{ 8 -2 bitshift }", {}, {2}},
      {"{ -1 -1 bitshift }", {}, {2147483647.0f}},  // no sign extension
      {"{ 1 32 bitshift 1 -32 bitshift 1 99999 bitshift }", {}, {0, 0, 0}},
      {"{ 7 2 idiv -7 2 idiv 7 -2 mod -7 2 mod }", {}, {3, -3, 1, -1}},
      {"{ 7 0 idiv 7 0.4 mod 7 0 div }", {}, {0, 0, 0}},
      {"{ -2147483648 -1 idiv -2147483648 -1 mod }", {}, {2147483648.0f, 0}},
      {"{ 1 not 0 not 12 10 and 12 10 or 12 10 xor }", {}, {-2, -1, 8, 14, 6}},
      {"{ 1 2 eq 1 2 ne 2 1 gt 1 1 ge 1 2 lt 2 2 le true false }", {}, {0, 1, 1, 1, 1, 1, 1, 0}},
      {"{ 1 2 2 copy }", {}, {1, 2, 1, 2}},
      {"{ 1 2 100 copy }", {}, {1, 2, 1, 2}},  // bounded by the stack
      {"{ 1 2 -3 copy }", {}, {1, 2}},
      {"{ 1 2 3 1 index }", {}, {1, 2, 3, 2}},
      {"{ 1 2 50 index -1 index }", {}, {1, 2, 0, 0}},
      {"{ 1 2 exch dup }", {}, {2, 1, 1}},
      {"{ 4 sqrt 100 log 1 ln 2 10 exp -3 abs 3 neg }", {}, {2, 2, 0, 1024, 3, -3}},
      {"{ -1 sqrt 0 ln -5 log -8 0.5 exp 10 1000 exp }", {}, {0, 0, 0, 0, 0}},  // outside the domains
      {"{ 1e38 10 mul dup sub cvi 1e38 10 mul cvi 1e30 1 bitshift }", {}, {0, 2147483648.0f, -2}},
      {"{ 3 foo 4 Abc }", {}, {3, 4, 0}},  // unknown operators do nothing; other text is 0
      {"{ add 5 }", {}, {0, 5}},           // pops of an empty stack give 0
      {"3 4 addX", {}, {7}},               // without braces the last byte is dropped
      {"  {3 4 add}", {}, {7}},
      {"{2{3}if 4}", {}, {4}},             // braces are tokens also against other text
      {"{ 1 { 2 { 3", {}, {1}},            // blocks left open
  };
  for (const auto& c : cases) {
    Functions fx;
    auto f = fx.Calculator(c.program, int(c.in.size()), int(c.out.size()));
    ASSERT_TRUE(f) << c.program;
    const auto out = Apply(*f, c.in);
    ASSERT_EQ(out.size(), c.out.size()) << c.program;
    for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.out[i], 1e-5 * std::max(1.0f, std::fabs(c.out[i])))
        << c.program << " output " << i;
  }
}

TEST(PDFFunctions, CalculatorStackPersistsButStaysBounded) {
  Functions fx;
  // Each evaluation leaves two values behind; the next one starts on top of them.
  auto f = fx.Calculator("{ 1 2 3 }", 0, 1);
  ASSERT_TRUE(f);
  EXPECT_EQ(Apply(*f, {}), std::vector<float>{3});
  EXPECT_EQ(f->StackLength(), 2);
  auto g = fx.Calculator("{ add }", 1, 1);  // pops one value more than it is given
  f.reset();
  EXPECT_EQ(Apply(*g, {5}), std::vector<float>{5});
  EXPECT_EQ(g->StackLength(), 0);

  auto h = fx.Calculator("{ 1 2 3 }", 0, 1);
  std::array<float, TPDFFunction::MaxValues> out{};
  const size_t capacity = h->FSngStack.capacity();
  for (int i = 0; i < 1000000; ++i) {
    ASSERT_EQ(h->Evaluate({}, out), 1);
    ASSERT_EQ(out[0], 3.0f);
  }
  EXPECT_LE(h->StackLength(), TPDFFunction::CalculatorStackLimit);
  EXPECT_GE(h->StackLength(), TPDFFunction::CalculatorStackLimit - 1);
  EXPECT_EQ(h->FSngStack.capacity(), capacity);
  // Copies of a whole full stack keep it full and in order.
  auto k = fx.Calculator("{ 1 2 3 4 5 6 7 8 1024 copy }", 0, 2);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Apply(*k, {}), (std::vector<float>{7, 8})) << i;
  EXPECT_EQ(k->StackLength(), TPDFFunction::CalculatorStackLimit - 2);
}

TEST(PDFFunctions, MissingInputsReadAsZeroAndOutputsAreSized) {
  Functions fx;
  auto calc = fx.Calculator("{ add }", 2, 1);
  EXPECT_EQ(Apply(*calc, {4}), std::vector<float>{4});
  auto expo = fx.Dict("<< /FunctionType 2 /Domain [-1 1] /C0 [7] /C1 [9] >>");
  EXPECT_EQ(Apply(*expo, {}), std::vector<float>{7});
  // A stitching slot without a function gives zeros of the declared count.
  auto st = fx.Dict("<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [ 99 ] /Range [0 1 0 1] >>");
  ASSERT_TRUE(st);
  EXPECT_EQ(Apply(*st, {0.5f}), (std::vector<float>{0, 0}));
  // An identity function copies whatever it is given.
  auto id = fx.Dict("<< /FunctionType -1 >>");
  ASSERT_TRUE(id);
  EXPECT_EQ(Apply(*id, {1, 2, 3}), (std::vector<float>{1, 2, 3}));
}

TEST(PDFFunctions, FactoryRejectsWhatIsNoFunction) {
  Functions fx;
  vxtest::MessageCapture messages;
  EXPECT_EQ(fx.Dict("<< /FunctionType 1 /Domain [0 1] >>"), nullptr);
  ASSERT_EQ(messages.Utf8().size(), 1u);
  EXPECT_EQ(messages.Utf8()[0], "Unknown function type: 1");
  messages.Clear();
  fx.Define(5, fx.Parse("2"));
  EXPECT_EQ(fx.Dict("<< /FunctionType 5 0 R /Domain [0 1] >>"), nullptr);  // the type is not followed
  EXPECT_EQ(fx.Dict("<< /FunctionType /Two >>"), nullptr);
  EXPECT_EQ(fx.Dict("<< /Domain [0 1] >>"), nullptr);
  EXPECT_EQ(CreatePDFFunction(fx.Parse("[ 1 2 ]")), nullptr);
  EXPECT_EQ(CreatePDFFunction(nullptr), nullptr);
  EXPECT_TRUE(messages.Texts().empty());
}

TEST(PDFFunctions, ArraysBeyondTheCapacitiesAreRejectedOrCut) {
  auto numbers = [](int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += " " + std::to_string(i % 2);
    return s + " ]";
  };
  struct Case {
    std::string dict;
    const char* message;  // "" for none
    int inputs, outputs;
  };
  const Case cases[] = {
      {"<< /FunctionType 2 /Domain " + numbers(70) + " >>", "PDF Function error: Too many items in Domain", 0, 1},
      {"<< /FunctionType 2 /Domain " + numbers(65) + " >>", "", 32, 1},
      {"<< /FunctionType 2 /Domain [0 1] /Range " + numbers(66) + " >>", "PDF Function error: Too many items in Range", 1, 1},
      {"<< /FunctionType 2 /Domain [0 1] /Range " + numbers(65) + " >>", "", 1, 32},
      {"<< /FunctionType 2 /Domain [0 1] /C0 " + numbers(40) + " >>", "PDF Function error: Too many items in C0", 1, 1},
      {"<< /FunctionType 2 /Domain [0 1] /C1 " + numbers(33) + " >>", "PDF Function error: Too many items in C1", 1, 1},
      {"<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 /Encode " + numbers(66) + " >>",
       "PDF Function error: Too many items in Encode", 1, 1},
      {"<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 /Decode " + numbers(66) + " >>",
       "PDF Function error: Too many items in Decode", 1, 1},
      {"<< /FunctionType 0 /Domain " + numbers(65) + " /Range " + numbers(65) + " /Size " + numbers(40) +
           " /BitsPerSample 8 /Encode " + numbers(65) + " /Decode " + numbers(65) + " >>",
       "", 32, 32},
  };
  for (const auto& c : cases) {
    Functions fx;
    vxtest::MessageCapture messages;
    auto f = fx.WithStream(c.dict, "\x01\x02");
    ASSERT_TRUE(f) << c.dict;
    EXPECT_EQ(f->InputCount(), c.inputs) << c.dict;
    EXPECT_EQ(f->OutputCount(), c.outputs) << c.dict;
    if (*c.message) {
      ASSERT_EQ(messages.Utf8().size(), 1u) << c.dict;
      EXPECT_EQ(messages.Utf8()[0], c.message);
    } else {
      EXPECT_TRUE(messages.Texts().empty()) << c.dict;
    }
    std::vector<float> in(40, 0.5f), out;
    f->Transform(in, out);
    EXPECT_EQ(int(out.size()), c.outputs) << c.dict;
  }
}

TEST(PDFFunctions, StitchingEntriesAreChecked) {
  const std::string sub = "<< /FunctionType 2 /Domain [0 1] >>";
  struct Case {
    std::string dict;
    std::vector<std::string> messages;
    int functions;
  };
  std::string seventeen = "[";
  for (int i = 0; i < 17; ++i) seventeen += sub;
  seventeen += "]";
  const Case cases[] = {
      {"<< /FunctionType 3 /Domain [0 1] /Functions [" + sub + "] /Encode [0 1] >>",
       {"Missing Bounds entry in stitching function"}, 1},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [" + sub + sub + "] /Bounds [] /Encode [0 1 0 1] >>",
       {"Invalid Bounds entry in stitching function"}, 2},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [" + sub + "] /Bounds [] >>",
       {"Missing Encode entry in stitching function"}, 1},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [" + sub + "] /Bounds [] /Encode [0 1 0] >>",
       {"Invalid Encode entry in stitching function"}, 1},
      {"<< /FunctionType 3 /Domain [0 1] /Functions " + seventeen + " /Bounds [] /Encode [] >>",
       {"PDF Function error: Too many items in Functions", "Invalid Bounds entry in stitching function"}, 0},
  };
  for (const auto& c : cases) {
    Functions fx;
    vxtest::MessageCapture messages;
    auto f = fx.Dict(c.dict);
    ASSERT_TRUE(f);
    EXPECT_EQ(messages.Utf8(), c.messages) << c.dict;
    EXPECT_EQ(f->FuncCount(), c.functions) << c.dict;
    std::vector<float> in{0.7f}, out;
    f->Transform(in, out);  // whatever it gives, it stays inside its arrays
  }
}

TEST(PDFFunctions, SelfReferringAndSharedSubFunctionsAreBounded) {
  Functions fx;
  vxtest::MessageCapture messages;
  // A stitching function that lists itself.
  fx.Define(7, fx.Parse("<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [7 0 R] >>"));
  auto self = CreatePDFFunction(fx.indirect[7]);
  ASSERT_TRUE(self);
  std::vector<float> in{0.5f}, out;
  self->Transform(in, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(messages.Utf8(), std::vector<std::string>{"PDF Function error: Too many nested functions"});

  // Sixteen references to the next level, twelve levels deep: 16^12 functions if each were made.
  for (int level = 0; level < 12; ++level) {
    std::string refs;
    for (int i = 0; i < 16; ++i) refs += " " + std::to_string(101 + level) + " 0 R";
    fx.Define(100 + level, fx.Parse("<< /FunctionType 3 /Domain [0 1] /Bounds [0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 "
                                    "0.91 0.92 0.93 0.94 0.95 0.96] /Encode [" +
                                    std::string(16, ' ') + "0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1] "
                                    "/Functions [" + refs + "] >>"));
  }
  fx.Define(112, fx.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [3] /C1 [3] >>"));
  messages.Clear();
  auto tree = CreatePDFFunction(fx.indirect[100]);
  ASSERT_TRUE(tree);
  EXPECT_EQ(messages.Utf8(), std::vector<std::string>{"PDF Function error: Too many nested functions"});
  tree->Transform(in, out);
  EXPECT_LE(out.size(), 1u);
}

}  // namespace
