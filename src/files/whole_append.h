// Appending a block to a file so that no kill leaves part of it for a later
// writer to write after. Before the block goes out, a note beside the file
// (".NAME.append.PID.XXXXXX") records which file it is, its length before
// and the block's length; it is removed once the block is written. The
// next writer of the file finds the note of a writer that is gone and cuts
// a torn block back off (repairTornAppends), so the file holds whole blocks
// only. Callers hold the file's lock (DirectoryLock) around both.
#pragma once

#include <string>
#include <string_view>

#include "files/replace_file.h"

namespace files {

// `fd` is `path` opened for appending (O_APPEND). The errno of a failure, 0
// when the whole block is written (not flushed to the disk: a kill cannot
// undo a write, and the design's append was not flushed); a failed write (a full disk,
// a file-size limit) is cut back, so the file keeps its earlier contents.
[[nodiscard]] int appendWhole(int fd, const std::string& path, std::string_view block,
                              const ByteWriter& write);

// Cuts back what the stale notes of `path` say was torn, and removes them.
void repairTornAppends(const std::string& path);

}  // namespace files
