/*
 * Builds the banner texts from code page 866 literals on each call, putting the version after the
 * name and centring the splash line in its width.
 */
#include "shell/banner.h"

#include "kit/cp866.h"
#include "kit/strings.h"
#include "version/version.h"

namespace shell {

using namespace kit::literals;

namespace {
constexpr int PresentationWidth = 34;
}

std::array<kit::Text, 2> bannerLines() {
  return {"Система тестирования TST, версия "_866 + kit::Text(version::programVersion()),
          "Тесты с ветвлением и пятью шкалами"_866};
}

kit::Text presentationLine() {
  return kit::centre("Система тестирования TST"_866, PresentationWidth);
}

}  // namespace shell
