// SPDX-License-Identifier: GPL-3.0-or-later
// The fontconfig settings the game keeps for its next start: fontconfig reads them, and they
// stop holding as soon as anything they were made from changes.
#include "platform/Fonts.h"
#include "support/ScopedEnv.h"

#include <QTemporaryDir>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

using namespace vantorel;

namespace {

// A folder of "fonts" (plain files: only their modification times count here), a configuration
// file, and the kept settings made from them.
struct KeptFontsFixture : ::testing::Test {
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();
    std::string fonts = root + "/fonts & more";
    std::string font = fonts + "/face.ttf";
    std::string rules = root + "/rules.conf";
    std::string userRules = root + "/user.conf";  // not there when the settings are made

    void SetUp() override
    {
        ASSERT_EQ(::mkdir(fonts.c_str(), 0700), 0);
        write(font, "font");
        write(rules, "<fontconfig/>");
    }
    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    static void age(const std::string& path)
    {
        const utimbuf old = {1000000000, 1000000000};
        ASSERT_EQ(::utime(path.c_str(), &old), 0);
    }
    KeptFonts kept() const
    {
        return {"Sans Serif", {fonts}, root + "/conf.d", {root + "/cache"}, {font, rules, userRules, fonts}};
    }
};

}  // namespace

TEST_F(KeptFontsFixture, FreshSettingsHoldAndFontconfigReadsThem)
{
    const std::string text = keptFontsText(kept());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(whyKeptFontsAreStale(text), "");
    EXPECT_EQ(keptInterfaceFace(text), "Sans Serif");
    // The folder's "&" is written as XML has it, and fontconfig takes the file without a complaint.
    const std::string file = root + "/fonts.conf";
    write(file, text);
    FcConfig* config = FcConfigCreate();
    EXPECT_TRUE(FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue));
    FcStrList* folders = FcConfigGetFontDirs(config);
    FcChar8* first = FcStrListNext(folders);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first)), fonts);
    FcStrListDone(folders);
    FcConfigDestroy(config);
}

TEST_F(KeptFontsFixture, AnyChangeToWhatTheyWereMadeFromMakesThemStale)
{
    // name | the change | the path the answer names
    const struct {
        const char* name;
        std::function<void(KeptFontsFixture&)> change;
        std::string KeptFontsFixture::*named;
    } cases[] = {
        {"a font file replaced", [](KeptFontsFixture& f) { age(f.font); }, &KeptFontsFixture::font},
        {"a font file removed", [](KeptFontsFixture& f) { std::remove(f.font.c_str()); }, &KeptFontsFixture::font},
        {"a configuration edited", [](KeptFontsFixture& f) { age(f.rules); }, &KeptFontsFixture::rules},
        {"the user's settings written", [](KeptFontsFixture& f) { write(f.userRules, "<fontconfig/>"); },
         &KeptFontsFixture::userRules},
        {"a font added to the folder", [](KeptFontsFixture& f) { age(f.fonts); }, &KeptFontsFixture::fonts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(userRules.c_str());
        write(font, "font");
        ::utime(fonts.c_str(), nullptr);
        ::utime(rules.c_str(), nullptr);
        const std::string text = keptFontsText(kept());
        ASSERT_EQ(whyKeptFontsAreStale(text), "");
        c.change(*this);
        EXPECT_EQ(whyKeptFontsAreStale(text), this->*c.named);
    }
}

TEST_F(KeptFontsFixture, SettingsThatCannotBeWrittenOrReadAreNotUsed)
{
    KeptFonts comment = kept();
    comment.madeFrom.push_back(root + "/a--b");  // would end the XML comment early
    EXPECT_EQ(keptFontsText(comment), "");
    KeptFonts relative = kept();
    relative.fontFolders.push_back("fonts");
    EXPECT_EQ(keptFontsText(relative), "");
    KeptFonts none = kept();
    none.fontFolders.clear();
    EXPECT_EQ(keptFontsText(none), "");

    const std::string text = keptFontsText(kept());
    for (const std::string& damaged : {std::string(), std::string("<fontconfig/>"), text.substr(0, text.size() / 2),
                                       text.substr(0, text.find("made-from")) + text.substr(text.find("-->"))})
        EXPECT_EQ(whyKeptFontsAreStale(damaged), "the file's form") << damaged;
}

TEST(KeptFontsPath, FollowsTheXdgCacheFolder)
{
    const ScopedEnv cache("XDG_CACHE_HOME", "/cache");
    const ScopedEnv home("HOME", "/home/player");
    EXPECT_EQ(keptFontsPath(), "/cache/vantorel/fonts.conf");
    qputenv("XDG_CACHE_HOME", "relative");  // ignored, as the XDG base directory rules say
    EXPECT_EQ(keptFontsPath(), "/home/player/.cache/vantorel/fonts.conf");
    qunsetenv("HOME");
    EXPECT_EQ(keptFontsPath(), "");
}
