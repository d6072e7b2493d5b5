/*
 * Packs the switches of a TSysDefRec into the Reserve2 and Reserve4 column integers and unpacks
 * them back, with bit n worth 1 << n. For example, AutoShareTransfer with ScreenChoice 2 gives 1 +
 * 32 = 33. Bits that no switch holds, such as 11 and above, are dropped on reading.
 */
#include "data/TSysDefRec.h"

namespace rendo {

namespace {

// Reserve4 bits that carry the plain screen switches, in ScreenSwitches order.
constexpr std::array<int, 7> kScreenSwitchBits{1, 2, 3, 6, 7, 8, 10};
constexpr int kAutoShareBit = 0;
constexpr int kEraDatesBit = 9;
constexpr int kChoiceOneBit = 4;
constexpr int kChoiceTwoBit = 5;

constexpr int bit(int n) {
    return 1 << n;
}
constexpr bool has(int value, int n) {
    return (value & bit(n)) != 0;
}

}  // namespace

int TSysDefRec::reserve2() const {
    return (Reserve2Switches[0] ? bit(0) : 0) | (Reserve2Switches[1] ? bit(1) : 0);
}

int TSysDefRec::reserve4() const {
    int value = 0;
    if (AutoShareTransfer) {
        value |= bit(kAutoShareBit);
    }
    if (EraDates) {
        value |= bit(kEraDatesBit);
    }
    for (std::size_t i = 0; i < kScreenSwitchBits.size(); ++i) {
        if (ScreenSwitches[i]) {
            value |= bit(kScreenSwitchBits[i]);
        }
    }
    if (ScreenChoice == 1) {
        value |= bit(kChoiceOneBit);
    } else if (ScreenChoice == 2) {
        value |= bit(kChoiceTwoBit);
    }
    return value;
}

void TSysDefRec::setReserve2(int value) {
    Reserve2Switches = {has(value, 0), has(value, 1)};
}

void TSysDefRec::setReserve4(int value) {
    AutoShareTransfer = has(value, kAutoShareBit);
    EraDates = has(value, kEraDatesBit);
    for (std::size_t i = 0; i < kScreenSwitchBits.size(); ++i) {
        ScreenSwitches[i] = has(value, kScreenSwitchBits[i]);
    }
    // When bits 4 and 5 are both set, choice 1 wins, so a row written back loses bit 5.
    ScreenChoice = has(value, kChoiceOneBit) ? 1 : has(value, kChoiceTwoBit) ? 2 : 0;
}

}  // namespace rendo
