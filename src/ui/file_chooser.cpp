#include "ui/file_chooser.h"

#include <optional>
#include <string>

#include "kit/cp866.h"
#include "kit/kit.h"
#include "kit/saved_area.h"
#include "kit/strings.h"
#include "files/full_name.h"
#include "ui/list_directory.h"

namespace ui {

using files::FileSystem;
using files::fullPath;
using files::matchTypedCase;
namespace {

using namespace kit::literals;

bool isMask(std::string_view name) { return name.find('*') != std::string_view::npos; }

struct Outcome {
  bool obtained = false;
  std::optional<std::string> picked;  // full path of a file picked in a listing
};

Outcome pickFromListing(kit::Kit& kit, const FileSystem& files, BrowseState& state, int x, int y,
                        int w, const ChooserColours& colours, std::string_view mask) {
  // From the field to the lower-right corner: the notice, and the listing
  // where it stands at x (it may stand further left, over its own saved area).
  const kit::SavedArea under(kit.screen, kit::Rect{x, y, kit::LastColumn, kit::LastRow});
  if (!under.ok()) return {};
  kit.screen.writeAt(kit::centre(" Процесс пошёл ..."_866, w), y, x, colours.box);
  std::string picked;
  if (!listDirectory(kit, files, state, x, y, {colours.box, colours.listFrame, colours.listSelect},
                     mask, picked))
    return {};
  return Outcome{true, picked};
}

Outcome askName(kit::Kit& kit, const FileSystem& files, BrowseState& state, int x, int y, int w,
                const ChooserColours& colours, std::string_view header, kit::Text& name) {
  const kit::SavedArea box(kit.screen, kit::Rect{x - 1, y - 1, x + w + 1, y + 1});
  if (!box.ok()) return {};
  kit.screen.drawBox(x - 1, y - 1, x + w + 1, y + 1, colours.box, colours.boxHeader, header);
  bool escaped = false;
  kit.editor.editText(">", y, x, w - 1, colours.box, colours.box, colours.box, escaped, name);
  if (escaped) return {};
  if (!isMask(name)) return Outcome{true, std::nullopt};
  return pickFromListing(kit, files, state, x, y, w, colours, name);
}

}  // namespace

bool fileChooser(kit::Kit& kit, const FileSystem& files, BrowseState& state, int x, int y, int w,
                 const ChooserColours& colours, std::string_view header, kit::Text& name,
                 files::DiskPath& path) {
  if (x < 2 || x > kit::LastColumn - 1 || y < 2 || y > kit::LastRow - 1 || w < 1) return false;
  const kit::Help::Place help(kit.help, "chooser");
  const Outcome outcome = askName(kit, files, state, x, y, w, colours, header, name);

  // A picked name is carried as the listing read it, so one without a code
  // page 866 form still names its file; a typed one is converted here, once.
  if (outcome.picked) {
    path = files::DiskPath{*outcome.picked};
  } else {
    path.bytes = fullPath(files::DiskPath::fromShown(name).bytes, state.startDirectory);
    if (!isMask(name)) path.bytes = matchTypedCase(files, path.bytes);
  }
  // The name is always left in its full form, as the offer for next time.
  name = path.shown();
  return outcome.obtained;
}

}  // namespace ui
