// The file chooser: a framed input box for a file name; a name with "*" is
// a mask and opens a directory listing to pick the file from.
#pragma once

#include <string_view>

#include "files/disk_path.h"
#include "kit/kit_fwd.h"
#include "kit/types.h"
#include "ui/browse_state.h"
#include "files/file_system.h"

namespace ui {

struct ChooserColours {
  kit::Byte box = 7;         // box frame, prompt, field and listing items
  kit::Byte boxHeader = 7;   // header text on the box's top line
  kit::Byte listFrame = 7;   // listing frame
  kit::Byte listSelect = 7;  // listing highlight
};

// The input field stands at column x, row y, w columns wide (x in 2..79,
// y in 2..24, else false at once). `name` offers a name and receives the
// result as a full code page 866 path, for display and the next offer; `path`
// receives the same as the file system knows it, to be opened: a typed name
// taken against the start directory, a picked one in the directory listed,
// by the bytes of its directory entry. True when a name was
// obtained; false on Esc, a failed listing or a screen that could not be
// saved. A listing that would cross the right edge stands further left.
bool fileChooser(kit::Kit& kit, const files::FileSystem& files, BrowseState& state, int x, int y, int w,
                 const ChooserColours& colours, std::string_view header, kit::Text& name,
                 files::DiskPath& path);

}  // namespace ui
