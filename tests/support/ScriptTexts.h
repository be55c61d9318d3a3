#pragma once

// Names and streets of a book in every script it is used with, as they are typed: right-to-left
// ones with digits and Latin beside them, scripts that join or reorder their letters, wide ones,
// combining accents and emoji. Each printed output reads them back from its PDF.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QTest>

namespace rolvek::test {

struct ScriptText
{
    const char* tag;
    QString last;
    QString first;
    QString street;
    // Whether the toolkit's own PDF of the same drawing gives every glyph its letter in the order drawn
    // (it gives none to a Devanagari conjunct or an emoji, and lam and alef drawn as one glyph in the
    // order written), so that the two can be compared letter by letter.
    bool toolkitReadsEveryLetter;

    QString name() const { return last + ", " + first; }
};

inline QList<ScriptText> scriptTexts()
{
    // clang-format off
    return {
        {"Hebrew with a number", u8"כהן", u8"דוד 1198", u8"רחוב הרצל 12", true},
        {"Hebrew with Latin", u8"לוי", u8"Dana", u8"12 Main St. דירה 3", true},
        {"Arabic with a number", u8"العلي", u8"محمد", u8"شارع الملك 25", true},
        {"Arabic with Latin", u8"حداد", u8"Rami", u8"15 شارع ABC", true},
        {"Arabic", u8"يوسف", u8"مريم", u8"شارع النيل", true},
        {"Arabic lam alef", u8"عبد الله", u8"سلام", u8"شارع الاستقلال 7", false},
        {"Devanagari", u8"शर्मा", u8"प्रिया", u8"12 गांधी मार्ग", false},
        {"Chinese", u8"王", u8"小明", u8"北京路88号", true},
        {"Japanese", u8"山田", u8"太郎", u8"東京都港区1-2-3", true},
        {"Korean", u8"김", u8"민준", u8"서울시 강남구 12", true},
        {"Greek", u8"Παπαδόπουλος", u8"Αλέξανδρος", u8"Οδός Ερμού 5", true},
        {"Cyrillic", u8"Иванов", u8"Дмитрий", u8"ул. Ленина 7", true},
        {"combining accents", u8"Nun\u0303ez", u8"Jose\u0301", u8"Calle Sen\u0303or 4", true},
        {"Hebrew with brackets", u8"כהן", u8"(דירה 4) 12-14", u8"(REAR) 5 ELM ST", false},
        {"Thai", u8"สมศักดิ์", u8"ศรีสุข", u8"ศรีสุข, ROAD", false},
        {"emoji", u8"Lee", u8"Sam \U0001F600", u8"1 Smile \U0001F44D\U0001F3FD Road", false},
    };
    // clang-format on
}

// A test's rows, one a text, in a column "typed".
void addScriptTextRows();

} // namespace rolvek::test

Q_DECLARE_METATYPE(rolvek::test::ScriptText)
