// The text of Vantorel.ini: what each kind of line gives, what is reported, and what a rewrite keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/ini_text.h"

namespace {

struct Read {
    vt::IniSettingsBlock values;
    std::vector<std::string> problems;
};

Read ReadText(const std::string& text) {
    Read r;
    r.values = vt::ReadIniText(
        text.data(), text.size(),
        [](const vt::IniProblem& p, void* context) {
            char line[200];
            vt::IniProblemText(p, line, sizeof line);
            static_cast<std::vector<std::string>*>(context)->push_back(line);
        },
        &r.problems);
    return r;
}

struct LineCase {
    const char* name;
    std::string text;
    float headBob, horizonLock, vehicleFov, padDeadZone, padCurve;
    std::vector<std::string> problems;
};

// Defaults: head-bob 1, horizon-lock off, vehicle-fov 0, pad-dead-zone 0, pad-curve 1.
const LineCase kLines[] = {
    {"empty", "", 1, 0, 0, 0, 1, {}},
    {"comments and blank lines", "; head-bob = 0\n\n   ; x\n\t\n", 1, 0, 0, 0, 1, {}},
    {"every key",
     "head-bob = 0.3\nhorizon-lock = on\nvehicle-fov = 90\npad-dead-zone = 0.25\npad-curve = 2\n",
     0.3f,
     1,
     90,
     0.25f,
     2,
     {}},
    {"spaces, tabs, case and no spaces",
     "  HEAD-BOB\t=\t0.5  \nHorizon-Lock=OFF\nvehicle-fov=70",
     0.5f,
     0,
     70,
     0,
     1,
     {}},
    {"a comment after a value", "head-bob = 0.5 ; calmer\nhorizon-lock = on;level", 0.5f, 1, 0, 0, 1, {}},
    {"the section, in any case",
     "[vantorel]\nhead-bob = 0\n[ Vantorel ]\npad-curve = 3\n",
     0,
     0,
     0,
     0,
     3,
     {}},
    {"another section's lines are not ours",
     "head-bob = 0.2\n[Other]\nhead-bob = 0.9\nnonsense\n[Vantorel]\npad-curve = 1.5\n",
     0.2f,
     0,
     0,
     0,
     1.5f,
     {"line 2: the section [Other] is not Vantorel's; its lines are ignored"}},
    {"unknown key",
     "head-bobb = 0\nhead-bob = 0.4\n",
     0.4f,
     0,
     0,
     0,
     1,
     {"line 1: unknown key \"head-bobb\"; the line is ignored"}},
    {"not key = value",
     "head-bob 0.5\n= 3\n[Vantorel\n",
     1,
     0,
     0,
     0,
     1,
     {"line 1: \"head-bob 0.5\" is not key = value; the line is ignored",
      "line 2: \"= 3\" is not key = value; the line is ignored",
      "line 3: \"[Vantorel\" is not key = value; the line is ignored"}},
    {"bad numbers",
     "head-bob = 0,5\nhead-bob = abc\nhead-bob =\nhead-bob = 1e\nhead-bob = 0x1\nhead-bob = nan\nhead-bob = "
     "--1\n"
     "pad-curve = 1e39\n",
     1,
     0,
     0,
     0,
     1,
     {"line 1: head-bob = \"0,5\" is not a number; the line is ignored",
      "line 2: head-bob = \"abc\" is not a number; the line is ignored",
      "line 3: head-bob = \"\" is not a number; the line is ignored",
      "line 4: head-bob = \"1e\" is not a number; the line is ignored",
      "line 5: head-bob = \"0x1\" is not a number; the line is ignored",
      "line 6: head-bob = \"nan\" is not a number; the line is ignored",
      "line 7: head-bob = \"--1\" is not a number; the line is ignored",
      "line 8: pad-curve = \"1e39\" is not a number; the line is ignored"}},
    {"numbers as written",
     "head-bob = .25\npad-dead-zone = +5e-1\npad-curve = 30E-1\nvehicle-fov = 120.000\n",
     0.25f,
     0,
     120,
     0.5f,
     3,
     {}},
    {"out of range",
     "head-bob = 1.01\nhead-bob = -0\nvehicle-fov = 69.9\nvehicle-fov = 5\npad-dead-zone = 0.6\npad-curve = "
     "0.5\n",
     -0.0f,
     0,
     0,
     0,
     1,
     {"line 1: head-bob = 1.01 is out of range (0 to 1); the line is ignored",
      "line 3: vehicle-fov = 69.9 is out of range (0, or 70 to 120); the line is ignored",
      "line 4: vehicle-fov = 5 is out of range (0, or 70 to 120); the line is ignored",
      "line 5: pad-dead-zone = 0.6 is out of range (0 to 0.5); the line is ignored",
      "line 6: pad-curve = 0.5 is out of range (1 to 3); the line is ignored"}},
    {"not on or off",
     "horizon-lock = yes\nhorizon-lock = 1\n",
     1,
     0,
     0,
     0,
     1,
     {"line 1: horizon-lock = \"yes\" is neither on nor off; the line is ignored",
      "line 2: horizon-lock = \"1\" is neither on nor off; the line is ignored"}},
    {"a repeated key takes the later line",
     "head-bob = 0.2\nhead-bob = 0.7\nhead-bob = x\n",
     0.7f,
     0,
     0,
     0,
     1,
     {"line 2: head-bob was given on line 1 already; the later value is used",
      "line 3: head-bob = \"x\" is not a number; the line is ignored"}},
    {"CR LF lines", "head-bob = 0.5\r\npad-curve = 2\r\n", 0.5f, 0, 0, 0, 2, {}},
    {"a CR LF line not understood",
     "oops\r\n",
     1,
     0,
     0,
     0,
     1,
     {"line 1: \"oops\" is not key = value; the line is ignored"}},
    {"a UTF-8 byte-order mark", "\xEF\xBB\xBF[Vantorel]\r\nhead-bob = 0\r\n", 0, 0, 0, 0, 1, {}},
    {"a mark and a key on the first line", "\xEF\xBB\xBFhead-bob = 0.1", 0.1f, 0, 0, 0, 1, {}},
};

TEST(IniText, EachKindOfLine) {
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.name);
        const Read r = ReadText(c.text);
        EXPECT_EQ(r.values.headBob, c.headBob);
        EXPECT_EQ(r.values.horizonLock, c.horizonLock);
        EXPECT_EQ(r.values.vehicleFov, c.vehicleFov);
        EXPECT_EQ(r.values.padDeadZone, c.padDeadZone);
        EXPECT_EQ(r.values.padCurve, c.padCurve);
        EXPECT_EQ(r.problems, c.problems);
    }
}

std::string Rewrite(const std::string& text, vt::IniSettingsBlock values) {
    char out[4096];
    const size_t n = vt::WriteIniText(text.data(), text.size(), values, out, sizeof out);
    return std::string(out, n);
}

vt::IniSettingsBlock With(float headBob, float horizonLock = 0, float vehicleFov = 0) {
    vt::IniSettingsBlock v = vt::kIniDefaults;
    v.headBob = headBob;
    v.horizonLock = horizonLock;
    v.vehicleFov = vehicleFov;
    return v;
}

TEST(IniText, ARewriteChangesOnlyTheValuesThatDiffer) {
    struct Case {
        const char* name;
        std::string text;
        vt::IniSettingsBlock values;
        std::string expected;
    } cases[] = {
        {"a new file lists every key", "", With(0.3f),
         "[Vantorel]\r\nhead-bob = 0.3\r\nhorizon-lock = off\r\nvehicle-fov = 0\r\npad-dead-zone = 0\r\n"
         "pad-curve = 1\r\n"},
        {"a value in place, its spacing and comment kept", "; mine\n\n[Vantorel]\n  head-bob\t=  1   ; bob\n",
         With(0.25f), "; mine\n\n[Vantorel]\n  head-bob\t=  0.25   ; bob\n"},
        {"a key without a line goes after the plug-in's last line",
         "[Vantorel]\nhead-bob = 1\n\n; end\n[Other]\nx=1\n", With(1, 1),
         "[Vantorel]\nhead-bob = 1\nhorizon-lock = on\n\n; end\n[Other]\nx=1\n"},
        {"CR LF kept for added lines, a last line without its end",
         "head-bob = 0.5\r\n; c\r\nvehicle-fov = 0", With(0.5f, 0, 95),
         "head-bob = 0.5\r\n; c\r\nvehicle-fov = 95"},
        {"a line added after a last line without its end", "head-bob = 0.5", With(0.5f, 1),
         "head-bob = 0.5\r\nhorizon-lock = on\r\n"},
        {"the line in use of a repeated key", "head-bob = 0.2\nhead-bob = 0.7\nhead-bob = bad\n", With(0.4f),
         "head-bob = 0.2\nhead-bob = 0.4\nhead-bob = bad\n"},
        {"a line whose value was not usable", "head-bob = lots\n", With(0.5f), "head-bob = 0.5\n"},
        {"an empty value", "head-bob =\n", With(0), "head-bob = 0\n"},
        {"only another section: before it", "; top\n[Other]\nhead-bob = 0.9\n", With(0),
         "; top\nhead-bob = 0\n[Other]\nhead-bob = 0.9\n"},
        {"the byte-order mark stays", "\xEF\xBB\xBFhead-bob = 1\n", With(0), "\xEF\xBB\xBFhead-bob = 0\n"},
        {"nothing differs", "; just a comment\n", vt::kIniDefaults, "; just a comment\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = Rewrite(c.text, c.values);
        EXPECT_EQ(out, c.expected);
        // What is written reads back as the values written.
        const Read back = ReadText(out);
        EXPECT_EQ(back.values.headBob, c.values.headBob);
        EXPECT_EQ(back.values.horizonLock, c.values.horizonLock);
        EXPECT_EQ(back.values.vehicleFov, c.values.vehicleFov);
    }
}

TEST(IniText, NumbersAreWrittenShortAndReadBackExactly) {
    const vt::IniKey& bob = vt::kIniKeys[0];
    for (float v : {0.0f, 1.0f, 0.3f, 0.30000001f, 0.1f + 0.2f, 0.123456789f, 1e-6f, 0.5f}) {
        char text[32];
        vt::IniValueText(bob, v, text, sizeof text);
        float back = -1;
        ASSERT_TRUE(vt::ReadIniNumber(text, std::strlen(text), back)) << text;
        EXPECT_EQ(back, v) << text;
    }
    char text[32];
    vt::IniValueText(bob, 0.3f, text, sizeof text);
    EXPECT_STREQ(text, "0.3");
    vt::IniValueText(vt::kIniKeys[2], 90.0f, text, sizeof text);
    EXPECT_STREQ(text, "90");
}

TEST(IniText, ARewriteThatDoesNotFitGivesNothing) {
    char out[16];
    EXPECT_EQ(vt::WriteIniText("", 0, With(0.5f), out, sizeof out), 0u);
}

} // namespace
