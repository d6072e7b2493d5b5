#pragma once

#include <array>
#include <string>

namespace rendo {

// The operator's screen settings (one SYSDEF row). Reserve2 and Reserve4 are
// stored bit by bit; in memory each bit is a switch, so a row written back
// holds exactly the switches (bits that no switch holds are written as 0).
struct TSysDefRec {
    int OPCODE = 0;
    int SankakuPlus = 1;
    int ColHeaderColor = 0;
    int ColHeaderGradColor1 = 0;
    int ColHeaderGradColor2 = 0;
    int NetColor1 = 14155735;
    int NetColor2 = 14155735;
    int PLineColor1 = 30976;
    int PLineColor2 = 30976;
    int DICSWITCH = 0;
    int DicTekAuto = 1;
    int DicTorAuto = 1;
    int Reserve1 = 0;
    int Reserve3 = 0;
    int Reserve5 = 0;
    std::string ZenkaiDrive;  // shared folder chosen last

    // Reserve4 bit 0: fetch and return shared data automatically.
    bool AutoShareTransfer = false;
    // Reserve4 bit 9: dates in the Japanese era.
    bool EraDates = false;
    // Reserve4 bits 1-3, 6-8 and 10: screen switches of the accounting product,
    // carried unchanged.
    std::array<bool, 7> ScreenSwitches{};
    // Reserve4 bits 4 and 5: a three-way choice (bit 4 set 1, bit 5 set 2, else 0).
    int ScreenChoice = 0;
    // Reserve2 bits 0 and 1.
    std::array<bool, 2> Reserve2Switches{};

    // The column values built from the switches.
    int reserve2() const;
    int reserve4() const;
    // Takes the switches from the column values.
    void setReserve2(int value);
    void setReserve4(int value);
};

}  // namespace rendo
