#pragma once

#include "envelopes/FontSpec.h"

namespace rolvek {

// The font dialog over a font record: the record takes the choice (and ChosenFont too); false when the
// user cancelled and the record is unchanged.
bool ChooseFont(FontSpec& record);

} // namespace rolvek
