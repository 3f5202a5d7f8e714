// The run on the screen: the testing, answer and progress windows, the
// answer bar and the result viewer.
#pragma once

#include <functional>
#include <optional>

#include "config/settings.h"
#include "kit/kit.h"
#include "testing/run_front_end.h"
#include "testing/run_windows.h"

namespace testrun {

struct ScreenParts {
  kit::Kit& kit;
  RunWindows windows;
  const config::Settings& settings;
  // The key pause in the active window ("Для продолжения нажмите любую клавишу...").
  std::function<void(kit::Kit&)> pauseForKey;
  int pausePromptWidth = 0;  // the columns its prompt takes
};

class ScreenFrontEnd final : public RunFrontEnd {
 public:
  explicit ScreenFrontEnd(ScreenParts parts) : p_(std::move(parts)) {}

  kit::Console& log() override { return p_.kit.screen; }
  bool open(const RunBegun& run) override;
  void close() override { shown_.reset(); }
  kit::Byte ask(const library::QuestionRecord& q, std::string_view text, Hundredths elapsed) override;
  void progress(int percent) override;
  void questionsDone() override;
  void overtime() override;
  void resultComing() override;
  void showResult(const ResultLines& lines) override;

 private:
  ScreenParts p_;
  std::optional<ShownRunWindows> shown_;
};

}  // namespace testrun
