// The backup copy the overwrite form of the results file makes first.
#pragma once

#include "files/replace_file.h"
#include "files/write_all.h"
#include "kit/types.h"

namespace testrun {

// The backup name of a results file name: trailing blanks dropped, lower
// case, cut after its first "." and "bak" appended (a.b.txt gives a.bak).
kit::Text BackupName(const kit::Text& name);

// Copies the file `name` to its backup name, replacing any file there, and
// leaves the backup name in `name`. False, with nothing copied, for an empty
// name, for con, prn and nul, for a file that does not exist and for a name
// that is not a regular file (a device, a pipe, a directory). Files of
// any size are copied in pieces. An error while copying throws
// kit::RunTimeError. The bytes of the copy go through `write`.
bool MakeBackup(kit::Text& name, const files::ByteWriter& write = files::writeAll);

}  // namespace testrun
