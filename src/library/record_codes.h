// The record codes of a test body: the first byte of every record.
#pragma once

#include "kit/types.h"

namespace library::record {

enum Code : kit::Byte {
  Answers = 1,
  Scale = 2,
  Question = 3,
  Points = 4,
  EndMark = 5,
  ScaleName = 6,
  Range = 7,
  RangeText = 8,
  Title = 9,
  NextTable = 12,
};

}  // namespace library::record
