/*
 * Tests the MD5 library's C interface with GoogleTest against the RFC 1321 appendix A.5 digests
 * and OpenSSL's EVP MD5. Helpers compute a digest in one MD5Update call, in fixed-size pieces or
 * through OpenSSL, and patternedBytes supplies repeatable input bytes. Parameterized suites cover
 * the RFC cases, piece sizes around the block and padding boundaries, and the inputs given to
 * Get_Tw. Other tests read Md5Context's state, count and buffer fields directly, check the
 * bit-count carry and a half-gibibyte input, and check the shared text area that MDString and
 * GetCFSId return.
 */
#include "md5/md5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Digest = std::array<unsigned char, 16>;

// Lowercase hex, high nibble before low nibble, so 16 bytes become the same 32-character form that
// MDString returns.
std::string toHex(const Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// Feeds the input to MD5Update in pieces of at most pieceSize bytes.
Digest streamDigest(std::string_view input, std::size_t pieceSize) {
    Md5Context context;
    MD5Init(&context);
    // The last piece may be shorter than the others: 10 bytes with pieceSize 4 go in as 4, 4 and
    // 2. Empty input skips the loop, so only MD5Init and MD5Final run.
    for (std::size_t offset = 0; offset < input.size(); offset += pieceSize) {
        const std::size_t length = std::min(pieceSize, input.size() - offset);
        // MD5Update takes a 32-bit length, and every input in these tests stays well below 2^32
        // bytes.
        MD5Update(&context, input.data() + offset, static_cast<std::uint32_t>(length));
    }
    Digest digest{};
    MD5Final(digest.data(), &context);
    return digest;
}

Digest oneCallDigest(const void* input, std::size_t length) {
    Md5Context context;
    MD5Init(&context);
    MD5Update(&context, input, static_cast<std::uint32_t>(length));
    Digest digest{};
    MD5Final(digest.data(), &context);
    return digest;
}

Digest opensslDigest(const void* input, std::size_t length) {
    Digest digest{};
    unsigned int written = 0;
    // The helper returns a value, so ASSERT cannot be used; ADD_FAILURE marks the test as failed
    // and lets it go on, and the zero digest then fails the comparison too.
    if (EVP_Digest(input, length, digest.data(), &written, EVP_md5(), nullptr) != 1 ||
        written != digest.size()) {
        ADD_FAILURE() << "OpenSSL could not compute an MD5 digest";
    }
    return digest;
}

// Bytes that differ from block to block, so a block fed twice or skipped changes the digest.
std::string patternedBytes(std::size_t length) {
    std::string bytes(length, '\0');
    std::uint32_t x = 0x9e3779b9;
    for (char& byte : bytes) {
        // A linear congruential step. Only the top byte is kept because the low bits of such a
        // generator repeat with short periods.
        x = x * 1664525 + 1013904223;
        byte = static_cast<char>(x >> 24);
    }
    return bytes;
}

bool isAllZero(const Md5Context& context) {
    // Views the whole struct as bytes, padding included, so a wipe that misses any byte is caught.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&context);
    return std::all_of(bytes, bytes + sizeof context, [](unsigned char b) { return b == 0; });
}

constexpr std::string_view kReferenceInput = "Md5.fne";
constexpr std::string_view kReferenceDigest = "547b6904dcb4686945958bd804907695";
constexpr std::string_view kEmptyDigest = "d41d8cd98f00b204e9800998ecf8427e";

// RFC 1321, appendix A.5.
struct RfcCase {
    const char* name;
    std::string_view input;
    std::string_view digest;
};

// Lets GoogleTest show the case name instead of a raw byte dump of the struct.
void PrintTo(const RfcCase& c, std::ostream* os) {
    *os << c.name;
}

const RfcCase kRfcSuite[] = {
    {"Empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"A", "a", "0cc175b9c0f1b6a831c399e269772661"},
    {"Abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"MessageDigest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"Alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"AlphaNumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"EightyDigits",
     "1234567890123456789012345678901234567890123456789012345678901234567890123456789"
     "0",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

class RfcSuite : public testing::TestWithParam<RfcCase> {};

TEST_P(RfcSuite, StreamingInterfaceGivesTheRfcDigest) {
    const RfcCase& c = GetParam();
    EXPECT_EQ(toHex(oneCallDigest(c.input.data(), c.input.size())), c.digest);
    // Feeding one byte per call puts every byte through the buffering path.
    EXPECT_EQ(toHex(streamDigest(c.input, 1)), c.digest);
}

TEST_P(RfcSuite, MDStringAndGetCFSIdGiveTheRfcDigestText) {
    const RfcCase& c = GetParam();
    const auto length = static_cast<std::uint32_t>(c.input.size());
    EXPECT_EQ(std::string_view(MDString(c.input.data(), length)), c.digest);
    EXPECT_EQ(std::string_view(GetCFSId(c.input.data(), length)), c.digest);
}

// The generator turns each case's name field into the test name, for example
// Md5/RfcSuite.StreamingInterfaceGivesTheRfcDigest/Abc.
INSTANTIATE_TEST_SUITE_P(Md5, RfcSuite, testing::ValuesIn(kRfcSuite),
                         [](const auto& info) { return std::string(info.param.name); });

// Every total length up to a few blocks, so each piece size meets every
// buffer offset and both padding cases (one or two final blocks).
class PieceSize : public testing::TestWithParam<std::size_t> {};

TEST_P(PieceSize, PiecesGiveTheSameDigestAsOneCall) {
    const std::string input = patternedBytes(300);
    for (std::size_t length = 0; length <= input.size(); ++length) {
        const std::string_view message(input.data(), length);
        EXPECT_EQ(streamDigest(message, GetParam()), oneCallDigest(message.data(), length))
            << "length " << length;
    }
}

// 1 meets every buffer offset. 55 and 56 straddle the point where the 8-byte length no longer fits
// after the data (56 + 8 = 64). 63, 64 and 65 sit around one block.
INSTANTIATE_TEST_SUITE_P(Md5, PieceSize, testing::Values(1, 55, 56, 63, 64, 65),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param); });

TEST(Md5Digest, MatchesOpenSslForEveryLengthUpToFiveBlocks) {
    // 320 bytes are exactly five 64-byte blocks, and every length from 0 up to that is compared.
    const std::string input = patternedBytes(320);
    for (std::size_t length = 0; length <= input.size(); ++length) {
        EXPECT_EQ(oneCallDigest(input.data(), length), opensslDigest(input.data(), length))
            << "length " << length;
    }
}

TEST(Md5Digest, MatchesOpenSslForRandomLengthsSplitAtRandom) {
    std::mt19937 random(20240517);  // fixed, so a failure can be replayed
    // Eight spare bytes, so a start of up to 7 plus a length of up to 5000 stays inside source.
    const std::string source = patternedBytes(5000 + 8);
    for (int round = 0; round < 400; ++round) {
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 5000)(random);
        // Unaligned starts too: message words are loaded from any address.
        const std::size_t start = std::uniform_int_distribution<std::size_t>(0, 7)(random);
        const char* message = source.data() + start;

        Md5Context context;
        MD5Init(&context);
        std::size_t offset = 0;
        while (offset < length) {
            const std::size_t piece =
                std::uniform_int_distribution<std::size_t>(0, length - offset)(random);
            MD5Update(&context, message + offset, static_cast<std::uint32_t>(piece));
            offset += piece;
        }
        Digest digest{};
        MD5Final(digest.data(), &context);

        // ASSERT stops at the first bad round, so one fault does not print 400 failures.
        ASSERT_EQ(digest, opensslDigest(message, length))
            << "round " << round << ", length " << length << ", start " << start;
    }
}

TEST(Md5Digest, ZeroLengthGivesTheEmptyDigestAndChangesNothing) {
    Md5Context context;
    MD5Init(&context);
    const Md5Context before = context;
    // A null pointer with length zero is expected to be accepted and to change nothing.
    MD5Update(&context, nullptr, 0);
    MD5Update(&context, "ignored", 0);
    EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);

    Digest digest{};
    MD5Final(digest.data(), &context);
    EXPECT_EQ(toHex(digest), kEmptyDigest);
    EXPECT_EQ(std::string_view(MDString(nullptr, 0)), kEmptyDigest);
}

TEST(Md5Context, CountsBitsLowWordFirstAndFinalWipesTheRecord) {
    const std::string input = patternedBytes(100);
    Md5Context context;
    // Filling the context with 0xab first makes any field MD5Init leaves unset show up as a wrong
    // value.
    std::memset(&context, 0xab, sizeof context);
    MD5Init(&context);
    EXPECT_EQ(context.state[0], 0x67452301u);
    EXPECT_EQ(context.state[1], 0xefcdab89u);
    EXPECT_EQ(context.state[2], 0x98badcfeu);
    EXPECT_EQ(context.state[3], 0x10325476u);
    EXPECT_EQ(context.count[0], 0u);
    EXPECT_EQ(context.count[1], 0u);

    MD5Update(&context, input.data(), 100);
    // The count is in bits, low word first: 100 bytes × 8 = 800.
    EXPECT_EQ(context.count[0], 800u);
    EXPECT_EQ(context.count[1], 0u);
    // The first 64 bytes were compressed as one block; the remaining 36 (100 − 64) are expected at
    // the start of buffer.
    EXPECT_EQ(std::memcmp(context.buffer, input.data() + 64, 36), 0);

    Digest digest{};
    MD5Final(digest.data(), &context);
    EXPECT_EQ(digest, opensslDigest(input.data(), 100));
    // MD5Final is expected to zero the whole context, not only to write the digest.
    EXPECT_TRUE(isAllZero(context));
}

TEST(Md5Context, LowCountWordCarriesIntoTheHighWord) {
    const std::string block = patternedBytes(64);
    Md5Context context;
    MD5Init(&context);
    // 0xfffffe00 is 2^32 − 512. The 64 bytes add 512 bits, which wraps the low word to 0 and
    // carries 1 into the high word.
    context.count[0] = 0xfffffe00;  // 64 bytes short of wrapping, buffer empty
    MD5Update(&context, block.data(), 64);
    EXPECT_EQ(context.count[0], 0u);
    EXPECT_EQ(context.count[1], 1u);
}

// 2^29 bytes are 2^32 bits: the high count word has to take the length
// itself, not only a carry. Read-only anonymous pages cost no memory.
TEST(Md5Context, InputOfHalfAGibibyteCountsIntoTheHighWord) {
    // (2^29 + 3) × 8 = 2^32 + 24 bits, so the expected low word is 24 and the high word 1. The 3
    // extra bytes keep the low word from being zero.
    constexpr std::size_t kLength = (std::size_t{1} << 29) + 3;
    void* pages =
        mmap(nullptr, kLength, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);

    Md5Context context;
    MD5Init(&context);
    MD5Update(&context, pages, static_cast<std::uint32_t>(kLength));
    EXPECT_EQ(context.count[0], 24u);
    EXPECT_EQ(context.count[1], 1u);
    Digest digest{};
    MD5Final(digest.data(), &context);
    EXPECT_EQ(digest, opensslDigest(pages, kLength));

    munmap(pages, kLength);
}

TEST(Md5DigestText, EveryCallReturnsTheSameAreaWithTheNewText) {
    const char* first = MDString("abc", 3);
    const std::string firstText = first;
    const char* second = MDString("a", 1);
    // Both calls return one area, and the second call overwrites the first text, so a caller must
    // copy the text before the next call.
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstText, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_STREQ(first, "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(GetCFSId("abc", 3), first);
    EXPECT_EQ(std::strlen(first), 32u);
}

struct TwCase {
    const char* name;
    std::string_view input;
    std::int32_t expected;
};

void PrintTo(const TwCase& c, std::ostream* os) {
    *os << c.name;
}

// Only the exact reference bytes give 0. A different case, an extra terminating byte (length 8),
// the empty text and the reference digest text itself must each give -1.
const TwCase kTwCases[] = {
    {"ReferenceInput", kReferenceInput, 0},
    {"Empty", "", -1},
    {"OtherCase", "md5.fne", -1},
    {"WithTerminator", std::string_view("Md5.fne", 8), -1},
    {"ReferenceDigestTextItself", kReferenceDigest, -1},
};

class GetTw : public testing::TestWithParam<TwCase> {};

TEST_P(GetTw, ComparesWithTheReferenceAndLeavesTheInputsDigestText) {
    const TwCase& c = GetParam();
    // The area is taken before Get_Tw runs, to check that Get_Tw leaves the digest text of its own
    // input there.
    const char* area = MDString("abc", 3);
    const auto length = static_cast<std::uint32_t>(c.input.size());
    EXPECT_EQ(Get_Tw(c.input.data(), length), c.expected);
    // OpenSSL supplies the expected text for every input, whether or not it matches the reference.
    const std::string expectedText = toHex(opensslDigest(c.input.data(), c.input.size()));
    EXPECT_EQ(std::string_view(area), expectedText);
    EXPECT_EQ(std::string_view(MDString(c.input.data(), length)), expectedText);
}

INSTANTIATE_TEST_SUITE_P(Md5, GetTw, testing::ValuesIn(kTwCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Md5FixedNumbers, ReturnTheirValuesWhateverTheArgument) {
    // The extremes of int32_t are included, so no argument value is expected to change the result.
    for (std::int32_t argument : {0, 1, -1, 2008, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(GetCFS(argument), 2008) << "argument " << argument;
    }
    EXPECT_EQ(GetFga(), 10);
    EXPECT_EQ(Get_cfs(), 1979);
    EXPECT_EQ(Get_W(), 888);
}

}  // namespace
