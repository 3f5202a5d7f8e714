/*
 * Loads the configuration for take mode so that a bad file costs its settings and not the run.
 * Both failures, a load that returns false and one that throws a run-time error, put the saved
 * defaults back and return a line for the log.
 */
#include "shell/take_config.h"

#include "kit/cp866.h"
#include "kit/runtime_error.h"
#include "kit/strings.h"

namespace shell {
namespace {

using namespace kit::literals;

kit::Text reasonOf(const kit::RunTimeError& error) {
  if (error.code() == 5) return "нет доступа на чтение или это не файл"_866;  // EACCES, EISDIR
  return "ошибка чтения (код "_866 + kit::numberToText(error.code()) + ")";
}

kit::Text passedOver(const AppContext& ctx, const kit::Text& reason) {
  return "Файл "_866 + kit::trimRight(ctx.settings.configFileName) + " не использован: "_866 + reason;
}

}  // namespace

std::optional<kit::Text> loadConfigForTake(AppContext& ctx) {
  if (!ctx.commands.loadConfig) return std::nullopt;
  // A failed load may already have changed some fields, so the whole structure is copied first and
  // restored as one.
  const config::Settings defaults = ctx.settings;
  try {
    if (ctx.commands.loadConfig(ctx)) return std::nullopt;
    ctx.settings = defaults;
    return passedOver(ctx, "он повреждён или слишком велик"_866);
  } catch (const kit::RunTimeError& error) {
    ctx.settings = defaults;
    ctx.log().write("\r\n");  // the load's progress line had no end yet
    return passedOver(ctx, reasonOf(error));
  }
}

}  // namespace shell
