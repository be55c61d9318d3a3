#pragma once

#include "platform/db/NameCollation.h"
#include "platform/db/Recordset.h"

#include <QRegularExpression>
#include <QSet>
#include <QVariant>

#include <optional>

namespace rolvek::detail {

// Whether a field value meets a criterion the way Jet compares: text without regard to case,
// numbers as numbers, dates as dates; Null meets only IsNull.
bool meetsCriterion(const QVariant& value, CompareOp op, const QVariant& wanted);

// Whether text matches a Like pattern (* or % any text, ? or _ one character).
bool likeMatches(const QString& text, const QString& pattern);

// One criterion made ready once for many rows: an In list becomes hash sets, so each row costs a
// lookup, not a walk over the whole list; a pattern is read once.
class CriterionMatcher
{
public:
    CriterionMatcher(CompareOp op, const QVariant& wanted);
    bool operator()(const QVariant& value) const;
    // Whether this matcher was made for the criterion: the same operator and value. A list or a
    // text copied from the one it was made for is known by its shared data, without comparing it.
    bool isFor(CompareOp op, const QVariant& wanted) const;

private:
    bool inList(const QVariant& value) const;

    CompareOp m_op;
    QVariant m_wanted;
    QSet<double> m_numbers; // the list's numbers
    QSet<QString> m_texts;  // the list's texts, case-folded
    QVariantList m_others;  // dates and the like, compared one by one
    std::optional<NameLikePattern> m_namePattern;
    std::optional<QRegularExpression> m_like;
};

} // namespace rolvek::detail
