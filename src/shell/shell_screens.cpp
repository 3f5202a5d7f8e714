#include "shell/shell_screens.h"

#include "kit/cp866.h"
#include "kit/strings.h"
#include "shell/banner.h"

namespace shell {

using namespace kit::literals;

namespace {

constexpr int SplashBoxes = 12;
constexpr int SplashStepMs = 25;
constexpr int SplashHoldMs = 2000;
constexpr kit::Rect AboutFrame{20, 11, 60, 16};

// A key typed ahead or a terminal that lags behind cuts the splash to its
// end: the steps left would only be overtaken.
bool playing(kit::Kit& kit) { return !kit.screen.behind() && !kit.keyboard.keysWaiting(); }

// False when the splash was cut short.
bool splashBoxes(kit::Kit& kit, kit::Byte attr) {
  auto& screen = kit.screen;
  for (int i = 0; i < SplashBoxes; ++i) {
    if (!playing(kit)) return false;
    screen.drawBox(1 + 2 * i, 1 + i, kit::LastColumn - 2 * i, kit::LastRow - i, attr, attr, "");
    kit.keyboard.delayMs(SplashStepMs);
  }
  return true;
}

}  // namespace

void introSplash(kit::Kit& kit) {
  auto& screen = kit.screen;
  screen.cursorHidden();
  screen.setWindow(kit::FullScreen);
  screen.setCurrentAttr(7);
  screen.clearWindow();
  if (splashBoxes(kit, 7) && playing(kit)) {
    // Inside the innermost box, on the middle row.
    const kit::Text line = presentationLine();
    screen.writeAt(line, (kit::ScreenHeight + 1) / 2,
                   (kit::ScreenWidth - static_cast<int>(line.size())) / 2 + 1, 7);
    screen.write("\a");
    kit.keyboard.delayMs(SplashHoldMs);
    splashBoxes(kit, 0);
  }
  screen.cursorNormal();
  screen.setWindow(kit::FullScreen);
  screen.setCurrentAttr(7);
  screen.clearWindow();
}

void showAbout(AppContext& ctx) {
  auto& windows = ctx.kit.windows;
  windows.style.shadowOn = true;
  windows.style.explodeOn = true;
  windows.style.explodeStepDelay = 10;
  kit::WindowLayout layout;
  layout.frame = AboutFrame;
  layout.clearOnShow = true;
  layout.bodyAttr = ctx.settings.textbodycolor;
  layout.frameAttr = ctx.settings.textbodycolor;
  layout.headerAttr = ctx.settings.headercolor;
  kit::WindowHandle about = kit::NoWindow;
  auto& screen = ctx.screen();
  const bool shown = windows.create(about, layout) && windows.show(about);
  screen.cursorHidden();
  if (shown) {
    // The banner lines centred on the two middle rows of the interior.
    const int width = AboutFrame.width() - 2;
    const auto lines = bannerLines();
    for (int i = 0; i < 2; ++i) {
      screen.writeAt(kit::centre(lines[i], width), AboutFrame.y1 + 2 + i, AboutFrame.x1 + 1,
                     ctx.settings.textbodycolor);
    }
  }
  ctx.kit.keyboard.waitKey();
  if (shown) windows.hideTop();
  windows.destroy(about);  // also a window made but not shown
  windows.style.explodeSound = false;
}

kit::Text pausePrompt() { return "Для продолжения нажмите любую клавишу..."_866; }

void pauseForKey(kit::Kit& kit) {
  auto& screen = kit.screen;
  screen.write(pausePrompt());
  kit.keyboard.waitKey();
  screen.deleteLine();
  screen.write("\r");
}

}  // namespace shell
