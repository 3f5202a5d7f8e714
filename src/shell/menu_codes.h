// Item codes of the main menu and the MenuKey values the main loop acts on.
#pragma once

#include <array>

#include "kit/keys.h"
#include "kit/menus.h"

namespace shell::code {
constexpr kit::MenuCode Start = 0;
constexpr kit::MenuCode ChooseTests = 1, OpenLibrary = 11, ChooseTest = 12;
constexpr kit::MenuCode Testing = 2, RunTest = 21, ViewResults = 22;
constexpr kit::MenuCode ClearBeforeQuestion = 23, RandomiseQuestions = 24;
constexpr kit::MenuCode RandomCount = 25, TimeLimit = 26;
constexpr kit::MenuCode Output = 3, ScreenOutput = 31, FileOutput = 32;
constexpr kit::MenuCode ResultsFile = 33, AppendResults = 34;
constexpr kit::MenuCode Configuration = 4, Colours = 41, FirstColour = 411, LastColour = 417;
constexpr kit::MenuCode LoadConfig = 42, SaveConfig = 43, ConfigFile = 44, ClearLog = 45;
constexpr kit::MenuCode Leave = 6, Exit = 61;

// The items whose command runs with the menu left open, so their new text shows at once.
inline constexpr std::array<kit::MenuCode, 9> KeepOpen{
    ClearBeforeQuestion, RandomiseQuestions, RandomCount,   TimeLimit, ScreenOutput,
    FileOutput,          ResultsFile,        AppendResults, ConfigFile};
}  // namespace shell::code

namespace shell::menukey {
constexpr kit::Byte Enter = kit::keyChar(kit::key::Enter), Esc = kit::keyChar(kit::key::Esc);
// Alt+Esc (scan code 1 without character), or the character 129 itself.
constexpr kit::Byte About = kit::menuKeyOf(kit::key::AltEsc);
constexpr kit::Byte AltS = kit::menuKeyOf(kit::key::AltS);
constexpr kit::Byte AltX = kit::menuKeyOf(kit::key::AltX);
constexpr kit::Byte AltC = kit::menuKeyOf(kit::key::AltC);
static_assert(About == 129 && AltS == 159 && AltX == 173 && AltC == 174);
}  // namespace shell::menukey
