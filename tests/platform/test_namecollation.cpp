// The order the name collation gives: as a person reads names, case and accents aside, so that
// names that differ only in them are the same name to it; and LIKE matching that compares letters
// the same way.
#include "platform/db/NameCollation.h"

#include <QLocale>
#include <QTest>

using namespace rolvek;

// Drives detail::compareNames and detail::nameLike from tables of rows. Qt Test runs each _data
// slot ahead of the slot it is named after, which then runs once for each row and fetches the
// columns by name. Order rows are checked for sign both ways round, sameness rows for zero both
// ways round, and LIKE rows against an expected bool. The default locale is the only state the
// tests share.
class TestNameCollation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other slots, so the machine's regional settings cannot
    // change what a default QLocale gives.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each row must be strictly ascending: two names that compare equal may not stand side by
    // side.
    void namesInReadingOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        // clang-format off
        QTest::newRow("case aside")        << QStringList{"Aaron", "ALLCAPS", "Allen", "Zyzzyx"};
        QTest::newRow("prefix first")      << QStringList{"Mac", "MacDonald", "Mack", "Smit", "Smith", "Smithers"};
        // The space counts and comes before letters: after "van", the space of "van der Berg" goes
        // before the c of "Vance".
        QTest::newRow("particles")         << QStringList{"Cruz", "da Silva", "Dale", "de la Cruz", "van der Berg", "Vance"};
        // By code point Á would follow Z; here "Ábrahám" precedes "Adams" because b precedes d.
        QTest::newRow("accents")           << QStringList{"Ábrahám", "Adams", "Émile", "Evans", "Ödegaard", "Olsen", "Über", "Ulm"};
        QTest::newRow("letters and marks") << QStringList{"O'Brien", "Obrien", "Ochoa", "Smith-Jones", "Smithson"};
        QTest::newRow("empty first")       << QStringList{"", "A", "b"};
        // clang-format on
    }

    void namesInReadingOrder()
    {
        QFETCH(QStringList, names);
        // Only neighbours are compared, so a row of four names gives three pairs.
        for (qsizetype i = 1; i < names.size(); ++i) {
            QVERIFY2(detail::compareNames(names[i - 1], names[i]) < 0,
                     qPrintable(names[i - 1] + " should come before " + names[i]));
            // The reversed call catches a comparison that answers "less" whichever name comes
            // first.
            QVERIFY2(detail::compareNames(names[i], names[i - 1]) > 0,
                     qPrintable(names[i] + " should come after " + names[i - 1]));
        }
        for (const QString& name : names)
            QCOMPARE(detail::compareNames(name, name), 0);
    }

    // The next column decides between them, and the exact text only after the whole order.
    void sameNameWithoutCaseOrAccents_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // clang-format off
        QTest::newRow("case")            << "Aaron"   << "aaron";
        QTest::newRow("three cases")     << "SMITH"   << "smith";
        QTest::newRow("accents")         << "Abraham" << "Ábrahám";
        QTest::newRow("beyond ASCII")    << "Øst"     << "øst";
        // A and the combining U+0301 are two code units, so a comparison unit by unit would fail
        // at the second.
        QTest::newRow("accent as mark")  << "A\u0301brahám" << "Abraham";
        // clang-format on
    }
    void sameNameWithoutCaseOrAccents()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QCOMPARE(detail::compareNames(a, b), 0);
        QCOMPARE(detail::compareNames(b, a), 0);
    }

    void likeMatchesAsTheOrderCompares_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("escape");
        QTest::addColumn<bool>("matches");
        // clang-format off
        QTest::newRow("case beyond ASCII")    << "Øst"         << "øst"      << "" << true;
        QTest::newRow("upper pattern")        << "øster"       << "%ØST%"    << "" << true;
        QTest::newRow("accents in the text")  << "Müller"      << "%muller%" << "" << true;
        QTest::newRow("accents in both")      << "Ábrahám"     << "abrahám"  << "" << true;
        QTest::newRow("accent as a mark")     << "A\u0301bel"  << "abel"     << "" << true;
        // Unicode gives Ø no decomposition into O and a mark, so it stays a letter of its own.
        QTest::newRow("another letter")       << "Ost"         << "øst"      << "" << false;
        QTest::newRow("one character")        << "Smith"       << "sm_th"    << "" << true;
        QTest::newRow("one is not none")      << "Smth"        << "sm_th"    << "" << false;
        // The first % takes "mit" and the second "er".
        QTest::newRow("any text")             << "Smithers"    << "s%h%s"    << "" << true;
        QTest::newRow("the whole text")       << "Smith"       << "smi"      << "" << false;
        QTest::newRow("empty text")           << ""            << "%"        << "" << true;
        QTest::newRow("empty pattern")        << "a"           << ""         << "" << false;
        // The first % takes "10", the 0 matches the second zero, !% is the literal percent and the
        // last % takes " Cotton".
        QTest::newRow("escaped percent")      << "100% Cotton" << "%0!%%"    << "!" << true;
        QTest::newRow("escaped percent only") << "1000 Cotton" << "%0!%%"    << "!" << false;
        QTest::newRow("escaped underscore")   << "a_b"         << "a!_b"     << "!" << true;
        QTest::newRow("underscore is itself") << "axb"         << "a!_b"     << "!" << false;
        QTest::newRow("escaped escape")       << "Hey!"        << "hey!!"    << "!" << true;
        // If the dangling escape were simply dropped, "ab" would match.
        QTest::newRow("escape at the end")    << "ab"          << "ab!"      << "!" << false;
        QTest::newRow("bracket is itself")    << "[x] Labs"    << "[x]%"     << "" << true;
        // Read as a character class, [x] would match the x here.
        QTest::newRow("no character class")   << "x Labs"      << "[x]%"     << "" << false;
        QTest::newRow("question mark")        << "What?"       << "%?"       << "" << true;
        QTest::newRow("question mark itself") << "Whats"       << "%?"       << "" << false;
        QTest::newRow("star itself")          << "Smith"       << "s*"       << "" << false;
        // clang-format on
    }
    void likeMatchesAsTheOrderCompares()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, escape);
        // at(0) needs at least one character, so emptiness is tested first and a null QChar stands
        // for no escape.
        QTEST(detail::nameLike(text, pattern, escape.isEmpty() ? QChar() : escape.at(0)), "matches");
    }
};

QTEST_GUILESS_MAIN(TestNameCollation)
#include "test_namecollation.moc"
