// Builds the TestStructure from the records of one test body.
#pragma once

#include <cstdint>

#include "kit/console.h"
#include "kit/types.h"
#include "library/test_image.h"
#include "library/test_structure.h"
#include "library/work_buffer.h"

namespace library {

// Reads the whole image from position 0 and replaces the test: the structure
// is cleared first and marked loaded at the end. Writes the announcement,
// the progress after every record (kit::percent of the image read; an empty
// body is read whole at once) and the success line to `log`.
void buildTestStructure(TestImage& image, WorkBuffer& work, TestStructure& test,
                        kit::Console& log);

}  // namespace library
