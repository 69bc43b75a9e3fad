// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Uuid.h"

#include <gtest/gtest.h>
#include <string>
#include <unordered_set>

using lullwick::Uuid;

namespace {

// Checks the text form of Uuid in both directions, and its equality and hash. The sample's digits
// climb from 0 to F and then fall back, so a swapped or misplaced byte changes the text. Writing
// is pinned against a literal and reading against the sample bytes before the round trip relies on
// both together.
const Uuid::Bytes sampleBytes{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                              0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};

TEST(Uuid, WritesUpperCaseGroupsOfEightFourFourFourTwelve) {
    EXPECT_EQ(Uuid(sampleBytes).toString(), "01234567-89AB-CDEF-FEDC-BA9876543210");
    EXPECT_EQ(Uuid().toString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, ReadsTheFormInEitherCase) {
    for (const char* text :
         {"01234567-89AB-CDEF-FEDC-BA9876543210", "01234567-89ab-cdef-fedc-ba9876543210",
          "01234567-89aB-CdEf-FeDc-bA9876543210"}) {
        SCOPED_TRACE(text);
        auto read = Uuid::fromString(text);
        ASSERT_TRUE(read.has_value());
        // The bytes are compared rather than the text, so the letter case of the input cannot
        // matter.
        EXPECT_EQ(read->bytes(), sampleBytes);
    }
}

TEST(Uuid, RejectsEverythingElse) {
    // Several rows keep the full length of 36 characters, such as the early dash, the other
    // separator and the dash for a digit, so a length check alone would let them through.
    for (const char* text : {
             "",
             "01234567-89AB-CDEF-FEDC-BA987654321",     // one digit short
             "01234567-89AB-CDEF-FEDC-BA98765432100",   // one digit long
             "0123456789ABCDEFFEDCBA9876543210",        // no dashes
             "{01234567-89AB-CDEF-FEDC-BA9876543210}",  // braces
             "01234567-89AB-CDEF-FEDC-BA987654321G",    // not hexadecimal
             "0123456-789AB-CDEF-FEDC-BA9876543210",    // dash one place early
             "01234567-89AB-CDEF-FEDC+BA9876543210",    // other separator
             " 1234567-89AB-CDEF-FEDC-BA9876543210",    // space for a digit
             "01234567-89AB-CDEF-FEDC-BA987654321\xC3", // a byte beyond ASCII
             "01234567--9AB-CDEF-FEDC-BA9876543210",    // dash for a digit
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Uuid::fromString(text).has_value());
    }
}

TEST(Uuid, EveryByteValueSurvivesTheTextForm) {
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int value = 0; value < 256; ++value) {
        Uuid::Bytes bytes{};
        bytes.fill(static_cast<std::uint8_t>(value));
        // The last byte runs the other way, so it differs from its neighbours in each round: 1
        // gives fifteen bytes of 01 and a final FE. A reader that repeated one byte would be
        // noticed.
        bytes[15] = static_cast<std::uint8_t>(255 - value);
        Uuid uuid(bytes);
        EXPECT_EQ(Uuid::fromString(uuid.toString()), uuid) << value;
    }
}

TEST(Uuid, EqualityAndHashingFollowTheBytes) {
    Uuid::Bytes otherBytes = sampleBytes;
    // Flips the lowest bit of the last byte, 0x10 to 0x11, the smallest difference two identifiers
    // can have.
    otherBytes[15] ^= 1;
    Uuid a(sampleBytes);
    Uuid b(otherBytes);
    EXPECT_EQ(a, Uuid(sampleBytes));
    EXPECT_NE(a, b);
    EXPECT_EQ(std::hash<Uuid>{}(a), std::hash<Uuid>{}(Uuid(sampleBytes)));

    // Identifiers differing in a single byte anywhere must not collapse into one hash.
    std::unordered_set<std::size_t> hashes;
    for (std::size_t position = 0; position < 16; ++position) {
        Uuid::Bytes bytes{};
        // The same value moves through the positions, so a hash that merely added up the bytes
        // would give one result sixteen times.
        bytes[position] = 1;
        hashes.insert(std::hash<Uuid>{}(Uuid(bytes)));
    }
    EXPECT_EQ(hashes.size(), 16U);
}

} // namespace
