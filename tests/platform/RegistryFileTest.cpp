/*
 * Checks a registry kept as an INI file whose section names are key paths. Lookup ignores case and
 * takes either slash as the level separator. Levels with blanks around them, and empty levels,
 * count as the same key. Sub-keys come back in the order their sections first appear.
 */
#include <gtest/gtest.h>

#include "platform/RegistryFile.h"
#include "tests/support/TempDir.h"

using namespace rendo::platform;

TEST(RegistryFile, ListsSubKeysInFileOrderAndReadsValues) {
    rendo::test::TempDir dir;
    dir.write("hklm.ini",
              "[SOFTWARE\\Holmen\\Zaimu\\hmzaimu09]\nProduct=Old\n"
              "[SOFTWARE\\Holmen\\Zaimu\\HmZaimu10]\nProduct=\x8D\xE0\x96\xB1\nVersion=10.2.0\n"
              "[SOFTWARE\\Holmen\\Zaimu\\HmZaimu10\\Deeper]\nX=1\n"
              "[SOFTWARE/Holmen/Other]\nY=2\n");
    RegistryFile reg(dir.file("hklm.ini"));
    // Zaimu has no section of its own; it exists because deeper sections name it, and the
    // lowercase spelling finds it.
    EXPECT_TRUE(reg.keyExists("software\\holmen\\zaimu"));
    EXPECT_TRUE(reg.keyExists("SOFTWARE\\Holmen"));
    EXPECT_FALSE(reg.keyExists("SOFTWARE\\Nobody"));
    // Only direct children are listed, so Deeper, which is one level further down, is not.
    EXPECT_EQ(reg.subKeys("SOFTWARE\\Holmen\\Zaimu"),
              (std::vector<std::string>{"hmzaimu09", "HmZaimu10"}));
    // Other comes from a section written with forward slashes, yet it lands under the same parent
    // as the backslash sections.
    EXPECT_EQ(reg.subKeys("SOFTWARE\\Holmen"), (std::vector<std::string>{"Zaimu", "Other"}));
    // Key and value names match whatever their case, and the value comes back as different bytes
    // from those stored in the file.
    EXPECT_EQ(reg.readString("SOFTWARE\\Holmen\\Zaimu\\hmzaimu10", "PRODUCT"), "財務");
    EXPECT_EQ(reg.readString("SOFTWARE\\Holmen\\Zaimu\\hmzaimu10", "Missing"), std::nullopt);
}

// A level spelled with blanks around it in one section and without them in
// another is one key: every sub-key listed exists, and its own sub-keys are
// found under the name listed.
TEST(RegistryFile, EverySubKeyListedExistsWhateverBlanksItsLevelHas) {
    rendo::test::TempDir dir;
    dir.write("hklm.ini",
              "[SOFTWARE\\Holmen\\Zaimu\t\\Setup]\nVersion=10.2.0\n"
              "[SOFTWARE\\Holmen \\ Zaimu\\Linkage]\nTarget=st14\n"
              "[SOFTWARE\\\\Holmen\\Other]\nY=2\n");
    RegistryFile reg(dir.file("hklm.ini"));
    // Zaimu with a tab after it and Holmen with a blank before it each still count once, and the
    // empty level from the doubled separator is dropped.
    EXPECT_EQ(reg.subKeys("SOFTWARE\\Holmen"), (std::vector<std::string>{"Zaimu", "Other"}));
    for (const std::string& sub : reg.subKeys("SOFTWARE\\Holmen")) {
        EXPECT_TRUE(reg.keyExists("SOFTWARE\\Holmen\\" + sub)) << sub;
    }
    EXPECT_EQ(reg.subKeys("SOFTWARE\\Holmen\\Zaimu"),
              (std::vector<std::string>{"Setup", "Linkage"}));
    EXPECT_EQ(reg.readString("software/holmen/zaimu/linkage", "TARGET"), "st14");
    // An empty path lists the top level.
    EXPECT_EQ(reg.subKeys(""), (std::vector<std::string>{"SOFTWARE"})) << "the top keys";
}

TEST(RegistryFile, MissingFileIsAnEmptyRegistry) {
    // Points RENDO_REGISTRY at a path that does not exist before the registry is built without a
    // file name.
    rendo::test::ScopedEnv where("RENDO_REGISTRY", "/nonexistent/hklm.ini");
    RegistryFile reg;
    EXPECT_FALSE(reg.keyExists("SOFTWARE"));
    EXPECT_TRUE(reg.subKeys("SOFTWARE").empty());
}
