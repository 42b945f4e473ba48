#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "EncryptionFixtures.h"
#include "core/AES.h"
#include "core/SecureWipe.h"
#include "core/uEncryption.h"
#include "support/HexBytes.h"

using namespace vx;
using vxtest::FromHex;
using vxtest::ToHex;

namespace {

std::string Md5Hex(std::string_view s) {
  TMD5Digest d;
  MD5OfString(s, d);
  return ToHex(MD5DigestToString(d));
}

const uint8_t* U8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

TEST(MD5, Rfc1321Suite) {
  struct Case { const char* in; const char* digest; };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Md5Hex(c.in), c.digest) << '"' << c.in << '"';
}

TEST(MD5, PiecewiseUpdatesMatchOneShotAndContextIsWiped) {
  // Feeding the 80-byte message in uneven pieces crosses the 64-byte buffer in every way.
  const std::string msg =
      "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
  for (size_t step : {1u, 3u, 55u, 56u, 63u, 64u, 65u}) {
    TMD5Context c;
    MD5Init(c);
    for (size_t i = 0; i < msg.size(); i += step)
      MD5Update(c, msg.data() + i, std::min(step, msg.size() - i));
    TMD5Digest d;
    MD5Final(c, d);
    EXPECT_EQ(ToHex(MD5DigestToString(d)), "57edf4a22be3c955ac49da2e2107b67a") << step;
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&c);
    EXPECT_TRUE(std::all_of(raw, raw + sizeof c, [](uint8_t b) { return b == 0; })) << step;
  }
}

TEST(MD5, PaddingBoundaryLengths) {
  // 55, 56 and 64 bytes: the length field fits, just does not fit, and a full block.
  EXPECT_EQ(Md5Hex(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
  EXPECT_EQ(Md5Hex(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
  EXPECT_EQ(Md5Hex(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

// RFC 6229 keystreams: RC4 of zero bytes gives the keystream itself.
TEST(RC4, Rfc6229Keystreams) {
  struct Case { const char* key; size_t offset; const char* stream; };
  const Case cases[] = {
      {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
      {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
      {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
      {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
      {"01020304050607", 0, "293f02d47f37c9b633f2af5285feb46b"},
      {"01020304050607", 1520, "d2aa902bd42d0d7cfd340cd45810529f"},
      {"0102030405060708", 0, "97ab8a1bf0afb96132f2f67258da15a8"},
      {"0102030405060708", 3072, "bc7683205d4f443dc1f29dda3315c87b"},
      {"0102030405060708090a", 0, "ede3b04643e586cc907dc21851709902"},
      {"0102030405060708090a", 16, "03516ba78f413beb223aa5d4d2df6711"},
      {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
      {"0102030405060708090a0b0c0d0e0f10", 256, "d39d566bc6bce3010768151549f3873f"},
      {"0102030405060708090a0b0c0d0e0f10", 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
      {"833222772a", 0, "80ad97bdc973df8a2e879e92a497efda"},
      {"833222772a", 4080, "6349d126a37afcba89794f9804914fdc"},
      {"1910833222772a", 768, "8bdf55cd55061c06dba6be11de4a578a"},
      {"641910833222772a", 2048, "e59616e469787939a063ceea9af956d1"},
      {"8b37641910833222772a", 0, "ab65c26eddb287600db2fda10d1e605c"},
      {"8b37641910833222772a", 1536, "3c0778a7b5f72d3c23a3135c7d67b9f4"},
      {"8b37641910833222772a", 4096, "5f6bfc73815874d97100f086979357d8"},
      {"ebb46227c6cc8b37641910833222772a", 0, "720c94b63edf44e131d950ca211a5a30"},
      {"ebb46227c6cc8b37641910833222772a", 1008, "b60595514f24bc9fe522a6cad7393644"},
  };
  for (const auto& c : cases) {
    std::string out = RC4Crypt(FromHex(c.key), std::string(c.offset + 16, '\0'));
    ASSERT_EQ(out.size(), c.offset + 16);
    EXPECT_EQ(ToHex(out.substr(c.offset)), ToHex(FromHex(c.stream))) << c.key << " @" << c.offset;
  }
}

TEST(RC4, TextVectorsRoundTripAndEdges) {
  EXPECT_EQ(ToHex(RC4Crypt("Key", "Plaintext")), "bbf316e8d940af0ad3");
  EXPECT_EQ(ToHex(RC4Crypt("Wiki", "pedia")), "1021bf0420");
  EXPECT_EQ(ToHex(RC4Crypt("Secret", "Attack at dawn")), "45a01f645fc35b383552544b9bf5");
  std::string data("bytes \0 with a nul and \xff", 25);
  EXPECT_EQ(RC4Crypt("k", RC4Crypt("k", data)), data);
  EXPECT_EQ(RC4Crypt("any key", ""), "");
  EXPECT_THROW(RC4Crypt("", "data"), vx::Exception);
  // A key longer than the 256-byte table uses only its first 256 bytes.
  std::string longKey(300, 'x');
  EXPECT_EQ(RC4Crypt(longKey, "abc"), RC4Crypt(longKey.substr(0, 256), "abc"));
}

TEST(AES, Fips197BlocksForAllKeySizes) {
  struct Case { int bits; const char* cipher; };
  const Case cases[] = {
      {128, "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {192, "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {256, "8ea2b7ca516745bfeafc49904b496089"},
  };
  const std::string key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  for (const auto& c : cases) {
    TAESContext ctx;
    ASSERT_EQ(AESInitDecrypt(U8(key), c.bits, ctx), 0);
    EXPECT_EQ(ctx.Rounds, c.bits / 32 + 6);
    std::string block = FromHex(c.cipher);
    uint8_t out[16];
    AESDecryptBlock(ctx, U8(block), out);
    EXPECT_EQ(ToHex(std::string(reinterpret_cast<char*>(out), 16)),
              "00112233445566778899aabbccddeeff") << c.bits;
    TAESContext enc;
    ASSERT_EQ(AESExpandKey(U8(key), c.bits, enc), 0);
    AESEncryptBlock(enc, out, out);
    EXPECT_EQ(ToHex(std::string(reinterpret_cast<char*>(out), 16)), c.cipher) << c.bits;
  }
}

TEST(AES, ExpandKeyRejectsOtherSizes) {
  const std::string key(32, 'k');
  TAESContext ctx;
  for (int bits : {0, 64, 160, 224, 512}) EXPECT_EQ(AESExpandKey(U8(key), bits, ctx), -1) << bits;
  EXPECT_EQ(AESInitDecrypt(U8(key), 160, ctx), -1);
  EXPECT_FALSE(ctx.Decrypting);
}

TEST(AES, ExpandKeyLastRoundKeyMatchesFips197) {
  // FIPS-197 appendix A.1: w[40..43] of the key 2b7e1516...
  const std::string key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
  TAESContext ctx;
  ASSERT_EQ(AESExpandKey(U8(key), 128, ctx), 0);
  EXPECT_EQ(ctx.RoundKeys[40], 0xd014f9a8u);
  EXPECT_EQ(ctx.RoundKeys[43], 0xb6630ca6u);
  // The decryption schedule starts with the last round key.
  AESMakeDecryptionKey(ctx);
  EXPECT_EQ(ctx.RoundKeys[0], 0xd014f9a8u);
  EXPECT_EQ(ctx.RoundKeys[40], 0x2b7e1516u);
}

namespace {
const char* kSpKey = "2b7e151628aed2a6abf7158809cf4f3c";
const char* kSpIv = "000102030405060708090a0b0c0d0e0f";
const char* kSpCipher =
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
const char* kSpPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
}  // namespace

TEST(AES, Sp80038aCbcDecryptionInPlaceAndInPieces) {
  const std::string key = FromHex(kSpKey), iv = FromHex(kSpIv);
  {
    TAESContext ctx;
    ASSERT_EQ(AESCBCInitDecrypt(U8(key), 128, U8(iv), ctx), 0);
    std::string buf = FromHex(kSpCipher);
    auto* p = reinterpret_cast<uint8_t*>(buf.data());
    ASSERT_EQ(AESCBCDecrypt(p, p, buf.size(), ctx), 0);
    EXPECT_EQ(ToHex(buf), kSpPlain);
  }
  {
    // The chaining block carries over from one call to the next.
    TAESContext ctx;
    ASSERT_EQ(AESCBCInitDecrypt(U8(key), 128, U8(iv), ctx), 0);
    std::string in = FromHex(kSpCipher), out(in.size(), '\0');
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    ASSERT_EQ(AESCBCDecrypt(U8(in), o, 16, ctx), 0);
    ASSERT_EQ(AESCBCDecrypt(U8(in) + 16, o + 16, 48, ctx), 0);
    EXPECT_EQ(ToHex(out), kSpPlain);
  }
}

// Ciphertext stealing, with the vectors of RFC 3962 (AES-128, key "chicken teriyaki", zero IV),
// whose layout puts the last full block before the partial one.
TEST(AES, CbcCiphertextStealingRfc3962) {
  const std::string key = "chicken teriyaki", iv(16, '\0');
  const std::string plain = "I would like the General Gau's Chicken, please,";
  struct Case { size_t len; const char* cipher; };
  const Case cases[] = {
      {17, "c6353568f2bf8cb4d8a580362da7ff7f97"},
      {31, "fc00783e0efdb2c1d445d4c8eff7ed2297687268d6ecccc0c07b25e25ecfe5"},
      {47, "97687268d6ecccc0c07b25e25ecfe584b3fffd940c16a18c1b5549d2f838029e"
           "39312523a78662d5be7fcbcc98ebf5"},
  };
  for (const auto& c : cases) {
    TAESContext ctx;
    ASSERT_EQ(AESCBCInitDecrypt(U8(key), 128, U8(iv), ctx), 0);
    std::string buf = FromHex(c.cipher);
    ASSERT_EQ(buf.size(), c.len);
    auto* p = reinterpret_cast<uint8_t*>(buf.data());
    ASSERT_EQ(AESCBCDecrypt(p, p, buf.size(), ctx), 0) << c.len;
    EXPECT_EQ(buf, plain.substr(0, c.len)) << c.len;
    EXPECT_TRUE(ctx.Finished);
    // A finished context accepts nothing more.
    EXPECT_EQ(AESCBCDecrypt(p, p, 16, ctx), -4);
  }
}

TEST(AES, CbcDecryptResultCodes) {
  const std::string key(16, 'k'), iv(16, 'i');
  uint8_t buf[32] = {};
  {
    TAESContext ctx;  // never set up
    EXPECT_EQ(AESCBCDecrypt(buf, buf, 16, ctx), -2);
  }
  {
    TAESContext ctx;
    ASSERT_EQ(AESExpandKey(U8(key), 128, ctx), 0);  // expanded but not for decryption
    EXPECT_EQ(AESCBCDecrypt(buf, buf, 16, ctx), -2);
  }
  TAESContext ctx;
  ASSERT_EQ(AESCBCInitDecrypt(U8(key), 128, U8(iv), ctx), 0);
  EXPECT_EQ(AESCBCDecrypt(buf, buf, 0, ctx), 0);
  EXPECT_EQ(AESCBCDecrypt(nullptr, buf, 16, ctx), -6);
  EXPECT_EQ(AESCBCDecrypt(buf, nullptr, 16, ctx), -6);
  EXPECT_EQ(AESCBCDecrypt(buf, buf, 15, ctx), -3);
  EXPECT_EQ(AESCBCDecrypt(buf, buf, 1, ctx), -3);
  EXPECT_FALSE(ctx.Finished);
  EXPECT_EQ(AESCBCDecrypt(buf, buf, 20, ctx), 0);
  EXPECT_EQ(AESCBCDecrypt(buf, buf, 0, ctx), -4);
}

TEST(AESDecryptString, Sp80038aWithIvInFront) {
  // The last plaintext byte is 0x10: a full block of padding is cut.
  std::string out = AESDecryptString(FromHex(kSpKey), FromHex(kSpIv) + FromHex(kSpCipher));
  EXPECT_EQ(ToHex(out), std::string(kSpPlain).substr(0, 96));
}

TEST(AESDecryptString, PaddingIsCutOnlyWhenItsCountIsOneToSixteen) {
  const std::string key = "0123456789abcdefEXTRA";  // longer keys are cut to 16 bytes
  const std::string body = "fifteen bytes!!";
  struct Case { uint8_t last; size_t keep; };
  const Case cases[] = {{1, 15}, {5, 11}, {15, 1}, {16, 0}, {0, 16}, {17, 16}, {200, 16}, {255, 16}};
  for (const auto& c : cases) {
    const std::string plain = body + char(c.last);
    std::string out = AESDecryptString(key, vxtest::AesOneBlock(key.substr(0, 16), plain));
    EXPECT_EQ(out, plain.substr(0, c.keep)) << int(c.last);
  }
}

TEST(AESDecryptString, ShortInputsGiveEmpty) {
  const std::string key(16, 'k');
  EXPECT_EQ(AESDecryptString(key, std::string(16, 'i')), "");          // IV only
  EXPECT_EQ(AESDecryptString(key, std::string(31, 'i')), "");          // partial block only
  EXPECT_EQ(AESDecryptString(std::string(15, 'k'), std::string(48, 'x')), "");
  EXPECT_EQ(AESDecryptString(key, ""), "");
  EXPECT_EQ(AESDecryptString("", ""), "");
}

TEST(AESDecryptString, ConcurrentCallsKeepTheirOwnState) {
  const std::string key = FromHex(kSpKey);
  const std::string data = FromHex(kSpIv) + FromHex(kSpCipher);
  const std::string want = FromHex(kSpPlain).substr(0, 48);
  auto work = [&](int* bad) {
    for (int i = 0; i < 2000; ++i)
      if (AESDecryptString(key, data) != want) ++*bad;
  };
  int bad1 = 0, bad2 = 0;
  std::thread a(work, &bad1), b(work, &bad2);
  a.join();
  b.join();
  EXPECT_EQ(bad1 + bad2, 0);
}

// More than 65,536 blocks against openssl's encryption (with its own padding).
TEST(AESDecryptString, MoreThanOneMebibyteMatchesOpenssl) {
  namespace fs = std::filesystem;
  if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl not installed";
  std::string plain((1u << 20) + 16 * 5 + 7, '\0');
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = char((i * 131 + (i >> 10)) & 0xff);
  const fs::path dir = fs::temp_directory_path() / ("vx-aes-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path in = dir / "plain.bin", out = dir / "cipher.bin";
  { std::ofstream(in, std::ios::binary).write(plain.data(), std::streamsize(plain.size())); }
  const std::string cmd = "openssl enc -aes-128-cbc -K " + std::string(kSpKey) + " -iv " + kSpIv +
                          " -in " + in.string() + " -out " + out.string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream f(out, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  fs::remove_all(dir);
  const std::string cipher = ss.str();
  ASSERT_GT(cipher.size() / 16, 65536u);
  std::string got = AESDecryptString(FromHex(kSpKey), FromHex(kSpIv) + cipher);
  ASSERT_EQ(got.size(), plain.size());
  EXPECT_TRUE(got == plain);
}

TEST(SecureWipe, SecretStringWipesAndMoves) {
  TSecretString a(std::string(40, 's'));
  TSecretString b(std::move(a));
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(b.Str(), std::string(40, 's'));
  TSecretString c;
  c = b;
  EXPECT_EQ(c.Str(), b.Str());
  c.Assign("short");
  EXPECT_EQ(c.Str(), "short");
  c.Clear();
  EXPECT_TRUE(c.Empty());
  std::string s = "password";
  SecureWipe(s);
  EXPECT_TRUE(s.empty());
}

// Lengths around the padding boundaries of both block sizes (55/56 and 111/112 bytes).
TEST(SHA2, DigestsOfPaddingBoundaryLengths) {
  struct Case { size_t length; const char* sha256; const char* sha384; const char* sha512; };
  const Case cases[] = {
      {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
       "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b",
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
      {3, "9834876dcfb05cb167a5c24953eba58c4ac89b1adf57f28f2f9d09af107ee8f0",
       "8e07e5bdd64aa37536c1f257a6b44963cc327b7d7dcb2cb47a22073d33414462bfa184487cf372ce0a19dfc83f8336d8",
       "d6f644b19812e97b5d871658d6d3400ecd4787faeb9b8990c1e7608288664be77257104a58d033bcf1a0e0945ff06468ebe53e2dff36e248424c7273117dac09"},
      {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318",
       "5d91ac7e74e62b5c728904b40f10784d66b7af9cb6302123e48c92f0432ceb8d2a92c02de77dcb29ed75c4b42bde46f4",
       "b0220c772cbf6c1822e2cb38a437d0e1d58772417a4bbb21c961364f8b6143e05aa6316dca8d1d7b19e16448419076395f6086cb55101fbd6d5497b148e1745f"},
      {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a",
       "8a8d9649ea04e993a6ca7135af7e3392cc5fca84f8531cac7aa3feed4eb98f55dcbe0f3284b61c6f35f98b02cc644b4c",
       "962b64aae357d2a4fee3ded8b539bdc9d325081822b0bfc55583133aab44f18bafe11d72a7ae16c79ce2ba620ae2242d5144809161945f1367f41b3972e26e04"},
      {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb",
       "2e404b9339da795776e510d96930b3be2904c500395b8cb7413334b82d4dec413b4b8113045a05bbbcff846f027423f6",
       "01d35c10c6c38c2dcf48f7eebb3235fb5ad74a65ec4cd016e2354c637a8fb49b695ef3c1d6f7ae4cd74d78cc9c9bcac9d4f23a73019998a7f73038a5c9b2dbde"},
      {111, "6374f73208854473827f6f6a3f43b1f53eaa3b82c21c1a6d69a2110b2a79baad",
       "3c37955051cb5c3026f94d551d5b5e2ac38d572ae4e07172085fed81f8466b8f90dc23a8ffcdea0b8d8e58e8fdacc80a",
       "fa9121c7b32b9e01733d034cfc78cbf67f926c7ed83e82200ef86818196921760b4beff48404df811b953828274461673c68d04e297b0eb7b2b4d60fc6b566a2"},
      {112, "f54353008a2553262ecdc4a34749563ba0950e8b0fc8652780b0a614b99683c1",
       "187d4e07cb306103c69967bf544d0dfbe9042577599c73c330abc0cb64c61236d5ed565ee19119d8c31779a38f791fcd",
       "c01d080efd492776a1c43bd23dd99d0a2e626d481e16782e75d54c2503b5dc32bd05f0f1ba33e568b88fd2d970929b719ecbb152f58f130a407c8830604b70ca"},
      {128, "6836cf13bac400e9105071cd6af47084dfacad4e5e302c94bfed24e013afb73e",
       "edb12730a366098b3b2beac75a3bef1b0969b15c48e2163c23d96994f8d1bef760c7e27f3c464d3829f56c0d53808b0b",
       "b73d1929aa615934e61a871596b3f3b33359f42b8175602e89f7e06e5f658a243667807ed300314b95cacdd579f3e33abdfbe351909519a846d465c59582f321"},
      {1000, "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3",
       "f54480689c6b0b11d0303285d9a81b21a93bca6ba5a1b4472765dca4da45ee328082d469c650cd3b61b16d3266ab8ced",
       "67ba5535a46e3f86dbfbed8cbbaf0125c76ed549ff8b0b9e03e0c88cf90fa634fa7b12b47d77b694de488ace8d9a65967dc96df599727d3292a8d9d447709c97"},
  };
  for (const Case& c : cases) {
    const std::string m(c.length, 'a');
    EXPECT_EQ(ToHex(SHA256OfString(m)), c.sha256) << c.length;
    EXPECT_EQ(ToHex(SHA384OfString(m)), c.sha384) << c.length;
    EXPECT_EQ(ToHex(SHA512OfString(m)), c.sha512) << c.length;
  }
  EXPECT_EQ(ToHex(SHA256OfString("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// SP 800-38A CBC encryption, and a round trip through the decryption of the same key.
TEST(AES, CbcEncryption) {
  const std::string k = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
  const std::string iv = FromHex("000102030405060708090a0b0c0d0e0f");
  std::string data = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  auto* p = reinterpret_cast<uint8_t*>(data.data());
  const uint8_t* ku = U8(k);
  const uint8_t* ivu = U8(iv);
  ASSERT_EQ(AESCBCEncrypt(ku, 128, ivu, p, p, data.size()), 0);
  EXPECT_EQ(ToHex(data), "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
  TAESContext dec;
  ASSERT_EQ(AESCBCInitDecrypt(ku, 128, ivu, dec), 0);
  ASSERT_EQ(AESCBCDecrypt(p, p, data.size(), dec), 0);
  EXPECT_EQ(ToHex(data), "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  EXPECT_EQ(AESCBCEncrypt(ku, 128, ivu, p, p, 15), -3);
  EXPECT_EQ(AESCBCEncrypt(ku, 100, ivu, p, p, 16), -1);
}
