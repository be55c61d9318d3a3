#pragma once

#include "platform/db/Recordset.h"

#include <QVariant>

namespace rolvek::detail {

// Whether a field value meets a criterion the way Jet compares: text without regard to case,
// numbers as numbers, dates as dates; Null meets only IsNull.
bool meetsCriterion(const QVariant& value, CompareOp op, const QVariant& wanted);

// Whether text matches a Like pattern (* or % any text, ? or _ one character).
bool likeMatches(const QString& text, const QString& pattern);

} // namespace rolvek::detail
