#pragma once

#include "envelopes/FontSpec.h"

#include <optional>

namespace rolvek {

// The font dialog over a font record: returns the ChosenFont (name, size, bold and italic), which the
// record takes too; nothing when the user cancelled and the record is unchanged.
std::optional<FontSpec> ChooseFont(FontSpec& record);

} // namespace rolvek
