#include "platform/db/CriterionMatch.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace rolvek::detail {

namespace {

bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

double numberOf(const QVariant& v, bool* ok)
{
    if (v.typeId() == QMetaType::Bool) {
        *ok = true;
        return v.toBool() ? -1 : 0;
    }
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toDouble(ok);
    return v.toDouble(ok);
}

QDateTime dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString().trimmed();
    for (const char* fmt : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "MM/dd/yyyy", "M/d/yyyy"}) {
        const QDateTime d = QDateTime::fromString(s, QLatin1String(fmt));
        if (d.isValid())
            return d;
    }
    return {};
}

// -2 when the two cannot be ordered, else -1, 0 or 1.
int compare(const QVariant& value, const QVariant& wanted)
{
    if (isNumberType(wanted)) {
        bool okA = false, okB = false;
        const double a = numberOf(value, &okA);
        const double b = numberOf(wanted, &okB);
        if (!okA || !okB)
            return -2;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (wanted.typeId() == QMetaType::QDate || wanted.typeId() == QMetaType::QDateTime) {
        const QDateTime a = dateOf(value);
        const QDateTime b = dateOf(wanted);
        if (!a.isValid() || !b.isValid())
            return -2;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    const int c = QString::compare(value.toString(), wanted.toString(), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QRegularExpression likeExpression(const QString& pattern)
{
    QString re;
    for (const QChar c : pattern) {
        if (c == '*' || c == '%')
            re += ".*";
        else if (c == '?' || c == '_')
            re += '.';
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

// The same data: a copy of a list or a text shares it.
bool sameData(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList x = a.toList(), y = b.toList();
        return x.size() == y.size() && x.constData() == y.constData();
    }
    if (a.typeId() == QMetaType::QString) {
        const QString x = a.toString(), y = b.toString();
        return x.size() == y.size() && x.constData() == y.constData();
    }
    return false;
}

} // namespace

bool likeMatches(const QString& text, const QString& pattern)
{
    return likeExpression(pattern).match(text).hasMatch();
}

bool meetsCriterion(const QVariant& value, CompareOp op, const QVariant& wanted)
{
    if (op == CompareOp::IsNull)
        return value.isNull();
    if (op == CompareOp::IsNotNull)
        return !value.isNull();
    if (value.isNull() || wanted.isNull())
        return false;
    if (op == CompareOp::Like)
        return likeMatches(value.toString(), wanted.toString());
    if (op == CompareOp::NameLike)
        return nameLike(value.toString(), wanted.toString(), u'!');
    if (op == CompareOp::In)
        return CriterionMatcher(op, wanted)(value);
    const int c = compare(value, wanted);
    if (c == -2)
        return op == CompareOp::NotEqual;
    switch (op) {
    case CompareOp::Equal:
        return c == 0;
    case CompareOp::NotEqual:
        return c != 0;
    case CompareOp::Less:
        return c < 0;
    case CompareOp::LessOrEqual:
        return c <= 0;
    case CompareOp::Greater:
        return c > 0;
    case CompareOp::GreaterOrEqual:
        return c >= 0;
    default:
        return false;
    }
}

CriterionMatcher::CriterionMatcher(CompareOp op, const QVariant& wanted) : m_op(op), m_wanted(wanted)
{
    if (wanted.isNull())
        return;
    if (op == CompareOp::NameLike)
        m_namePattern.emplace(wanted.toString(), u'!');
    if (op == CompareOp::Like)
        m_like = likeExpression(wanted.toString());
    if (op != CompareOp::In)
        return;
    for (const QVariant& one : wanted.toList()) {
        if (one.isNull())
            continue;
        if (isNumberType(one)) {
            bool ok = false;
            const double n = numberOf(one, &ok);
            if (ok)
                m_numbers.insert(n);
        } else if (one.typeId() == QMetaType::QDate || one.typeId() == QMetaType::QDateTime) {
            m_others << one;
        } else {
            m_texts.insert(one.toString().toCaseFolded());
        }
    }
}

bool CriterionMatcher::isFor(CompareOp op, const QVariant& wanted) const
{
    return op == m_op && (sameData(wanted, m_wanted) || wanted == m_wanted);
}

bool CriterionMatcher::operator()(const QVariant& value) const
{
    if (m_namePattern)
        return !value.isNull() && m_namePattern->matches(value.toString());
    if (m_like)
        return !value.isNull() && m_like->match(value.toString()).hasMatch();
    if (m_op != CompareOp::In)
        return meetsCriterion(value, m_op, m_wanted);
    return !value.isNull() && !m_wanted.isNull() && inList(value);
}

// Equal to one of the list's values as compare() has it: as a number to its numbers, as text
// without regard to case to its texts.
bool CriterionMatcher::inList(const QVariant& value) const
{
    if (!m_numbers.isEmpty()) {
        bool ok = false;
        const double n = numberOf(value, &ok);
        if (ok && m_numbers.contains(n))
            return true;
    }
    if (!m_texts.isEmpty() && m_texts.contains(value.toString().toCaseFolded()))
        return true;
    return std::any_of(m_others.begin(), m_others.end(),
                       [&value](const QVariant& one) { return compare(value, one) == 0; });
}

} // namespace rolvek::detail
