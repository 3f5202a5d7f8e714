// Where the windows of a testing run stand and how they look: the question
// window above, the answer bar and the progress figures side by side on the
// three rows above the bottom one. The program and the authoring tool's run
// and preview make them here, so both show the same screen.
#pragma once

#include "config/settings.h"
#include "kit/kit.h"
#include "testing/run_windows.h"

namespace testrun {

// A framed text window in the style settings' colours, kept off the screen
// until shown.
kit::WindowLayout textWindowLayout(const config::Settings& s, kit::Rect frame, bool keepContents);

// The testing, answer and progress windows, made without shadow or growing
// whatever the style settings say; the style is put back afterwards. When
// memory is short none is made (the handles stay NoWindow).
void makeRunWindows(kit::Windows& windows, const config::Settings& s, RunWindows& made);
// Destroys the three windows; they must be off the screen.
void dropRunWindows(kit::Windows& windows, RunWindows& made);

}  // namespace testrun
