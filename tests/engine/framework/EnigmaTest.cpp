#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/util/Enigma.h"

using Framework::Enigma;

namespace {

TEST(EnigmaTest, EachInverseUndoesItsRotor) {
    const Enigma::Table* pairs[][2] = {{&Enigma::firstRotator, &Enigma::firstInverseRotator},
                                       {&Enigma::secondRotator, &Enigma::secondInverseRotator},
                                       {&Enigma::thirdRotator, &Enigma::thirdInverseRotator}};
    // Getting all 256 values back also proves that no two inputs of a rotor share an output.
    for (auto& [rotor, inverse] : pairs)
        for (int i = 0; i < 256; ++i) EXPECT_EQ((*inverse)[(*rotor)[i]], i);
    EXPECT_NE(Enigma::firstRotator, Enigma::secondRotator);
    EXPECT_NE(Enigma::secondRotator, Enigma::thirdRotator);
}

TEST(EnigmaTest, DecryptFromTheSameStartRestores) {
    // Long enough for all three rotors to step; the last start wraps the unsigned position.
    std::vector<uint8_t> plain(70000);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 31 + i / 256);
    // 65530 crosses 65536 after 6 bytes; 0xFFFFFF00 passes zero after 256 and 0xFFFFFFF0 after 16.
    for (uint32_t start : {0u, 255u, 65530u, 0xFFFFFF00u, 0xFFFFFFF0u}) {
        SCOPED_TRACE(start);
        std::vector<uint8_t> data = plain;
        Enigma encrypting(start);
        EXPECT_EQ(&encrypting.Encrypt(data), &data);
        EXPECT_NE(data, plain);
        // From 0xFFFFFFF0 the sum wraps to 70000 - 16 = 69984.
        EXPECT_EQ(encrypting.position, static_cast<uint32_t>(start + plain.size()));
        Enigma decrypting(start);
        decrypting.Decrypt(data);
        EXPECT_EQ(data, plain);
    }
}

TEST(EnigmaTest, ThePositionChangesTheOutput) {
    Enigma e(0);
    std::vector<uint8_t> first{'A'}, second{'A'};
    e.Encrypt(first);
    // Continues at position 1, where the first call stopped.
    e.Encrypt(second);
    EXPECT_NE(first, second);

    std::vector<uint8_t> elsewhere{'A'};
    Enigma(1000).Encrypt(elsewhere);
    EXPECT_NE(first, elsewhere);
}

// The tables are fixed data: streams enciphered with them must stay readable by later builds.
TEST(EnigmaTest, TheTablesStayFixed) {
    std::vector<uint8_t> atZero{'H', 'e', 'l', 'l', 'o'}, elsewhere = atZero;
    Enigma(0).Encrypt(atZero);
    Enigma(0x12345678u).Encrypt(elsewhere);
    EXPECT_EQ(atZero, (std::vector<uint8_t>{0x4E, 0x5B, 0xDB, 0x0F, 0x94}));
    EXPECT_EQ(elsewhere, (std::vector<uint8_t>{0x8F, 0x0C, 0xD6, 0x02, 0x1E}));
}

}  // namespace
