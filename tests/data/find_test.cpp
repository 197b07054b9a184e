// The find's query language: Greek folding, the parser's readings and hints, the matcher
// over a small book (every case through the one-movement matcher and the whole-log finder,
// which must agree), the totals line and the places the window marks.

#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/DayNumber.h"
#include "data/find/GreekFold.h"
#include "data/find/MovementFinder.h"
#include "data/find/Query.h"
#include "data/RegionalSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tamisko::find {
namespace {

std::string cp(const std::string& utf8)
{
    return cp1253::fromUtf8OrThrow(utf8);
}

std::string utf8(const std::string& bytes)
{
    return cp1253::toUtf8OrThrow(bytes);
}

int32_t day(int year, int month, int dayOfMonth)
{
    return days::fromCivil({year, month, dayOfMonth});
}

TEST(GreekFold, CaseAccentsDiaeresisAndFinalSigmaFoldAway)
{
    const struct
    {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Φούρνος", "φουρνοσ"},
        {"ΔΕΗ", "δεη"},
        {"καφές", "καφεσ"},
        {"ΆΈΉΊΌΎΏ", "αεηιουω"},
        {"άέήίόύώ", "αεηιουω"},
        {"ΪΫϊϋΐΰ", "ιυιυιυ"},
        {"ΣΊΣΥΦΟΣ σίσυφος", "σισυφοσ σισυφοσ"},
        {"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ", "αβγδεζηθικλμνξοπρστυφχψω"},
        {"OTE Telecom 2024 €", "ote telecom 2024 €"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8(folded(cp(c.text))), c.folded) << c.text;
    // One byte for one byte, so that places in the folded text are places in the text.
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(foldByte(foldByte(static_cast<unsigned char>(byte))),
                  foldByte(static_cast<unsigned char>(byte)))
            << byte;
}

// The reading of one query, described in a few words for comparison.
std::string reading(const std::string& text)
{
    const ParsedQuery parsed = parseQuery(text);
    if (!parsed.query)
        return "error";
    std::string out;
    for (const Term& term : parsed.query->terms) {
        if (!out.empty())
            out += " ";
        if (term.negated)
            out += "not ";
        switch (term.kind) {
        case TermKind::Text:
            out += "text(" + utf8(term.text) + ")";
            break;
        case TermKind::CategoryText:
            out += "cat(" + utf8(term.text) + ")";
            break;
        case TermKind::HasReceipt:
            out += "receipt";
            break;
        case TermKind::HasPayment:
            out += "payment";
            break;
        case TermKind::Amount:
        case TermKind::AmountOrText: {
            const auto bound = [](int64_t cents) {
                if (cents <= kNoAmount + 1)
                    return std::string("min");
                if (cents == INT64_MAX)
                    return std::string("max");
                return std::to_string(cents);
            };
            out += (term.kind == TermKind::Amount ? "amount[" : "amount-or-text[") +
                   bound(term.lowCents) + "," + bound(term.highCents) + "]";
            if (term.kind == TermKind::AmountOrText)
                out += "(" + utf8(term.text) + ")";
            break;
        }
        case TermKind::Dates:
            out +=
                "days[" + std::to_string(term.firstDay) + "," + std::to_string(term.lastDay) + "]";
            break;
        }
    }
    return out;
}

std::string days(int32_t first, int32_t last)
{
    return "days[" + std::to_string(first) + "," + std::to_string(last) + "]";
}

TEST(QueryParser, ReadsEveryKindOfTerm)
{
    const struct
    {
        std::string query;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"   \t ", ""},
        {"Φούρνος", "text(φουρνοσ)"},
        {"ΔΕΗ  καφές", "text(δεη) text(καφεσ)"},
        {"\"Σούπερ  Μάρκετ\"", "text(σουπερ  μαρκετ)"},
        {"κατ:ΔΕΗ", "cat(δεη)"},
        {"ΚΑΤ:δεη cat:Food Cat:x", "cat(δεη) cat(food) cat(x)"},
        {"κατ:\"σούπερ μάρκετ\"", "cat(σουπερ μαρκετ)"},
        {"+", "receipt"},
        {"-", "payment"},
        {"--", "not payment"},
        {"-+", "not receipt"},
        {">100", "amount[10001,max]"},
        {">=100", "amount[10000,max]"},
        {"<45,20", "amount[min,4519]"},
        {"<=45.2", "amount[min,4520]"},
        {"=0,005", "amount[1,1]"},
        {"10..50,5", "amount[1000,5050]"},
        {"2024..5000", "amount[202400,500000]"},
        {"15/3/2024", days(day(2024, 3, 15), day(2024, 3, 15))},
        {"2024-03-15", days(day(2024, 3, 15), day(2024, 3, 15))},
        {"2/2024", days(day(2024, 2, 1), day(2024, 2, 29))},
        {"2023-02", days(day(2023, 2, 1), day(2023, 2, 28))},
        {"2024", days(day(2024, 1, 1), day(2024, 12, 31))},
        {"1900", days(day(1900, 1, 1), day(1900, 12, 31))},
        {"2022..2023", days(day(2022, 1, 1), day(2023, 12, 31))},
        {"1/2024..3/2024", days(day(2024, 1, 1), day(2024, 3, 31))},
        {"15/3/2024..2024-04", days(day(2024, 3, 15), day(2024, 4, 30))},
        {"120", "amount-or-text[12000,12000](120)"},
        {"45,20", "amount-or-text[4520,4520](45,20)"},
        {"2100", "amount-or-text[210000,210000](2100)"},
        {"1899", "amount-or-text[189900,189900](1899)"},
        {"-κατ:δεη", "not cat(δεη)"},
        {"-\"σούπερ μάρκετ\"", "not text(σουπερ μαρκετ)"},
        {"-2023", "not " + days(day(2023, 1, 1), day(2023, 12, 31))},
        {"->50", "not amount[5001,max]"},
        {"-5", "not amount-or-text[500,500](5)"},
        {"1/2", "text(1/2)"},
        {"e-mail κλπ..", "text(e-mail) text(κλπ..)"},
        {"κατάστημα", "text(καταστημα)"},
        {"😀", "text()"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reading(c.query), c.expected) << c.query;
}

TEST(QueryParser, UnreadableQueriesGiveAGreekHint)
{
    const struct
    {
        const char* query;
        const char* hint;
    } cases[] = {
        {"\"σούπερ μάρκετ", "εισαγωγικά"},
        {"ψωμί -\"", "εισαγωγικά"},
        {"\"ψωμί\"γάλα", "κενό"},
        {"\"  \"", "κενή"},
        {">abc", "Μετά το > γράψτε ένα ποσό"},
        {">=", "Μετά το >= γράψτε ένα ποσό"},
        {"<-5", "Μετά το < γράψτε ένα ποσό"},
        {"=1.234,50", "Μετά το = γράψτε ένα ποσό"},
        {"κατ:", "κατηγορίας"},
        {"-cat:", "κατηγορίας"},
        {"31/2/2024", "Δεν υπάρχει τέτοια ημερομηνία: 31/2/2024"},
        {"13/2024", "ημερομηνία"},
        {"2024-00-10", "ημερομηνία"},
        {"0/1/2024", "ημερομηνία"},
        {"1/2024..31/4/2024", "31/4/2024"},
        {"50..10", "αρχίζει μετά το τέλος"},
        {"2024..2023", "αρχίζει μετά το τέλος"},
        {"1/2024..5", "δύο ποσά ή δύο ημερομηνίες"},
        {"10..abc", "δύο ποσά ή δύο ημερομηνίες"},
    };
    for (const auto& c : cases) {
        const ParsedQuery parsed = parseQuery(c.query);
        EXPECT_FALSE(parsed.query) << c.query;
        EXPECT_THAT(parsed.hint, ::testing::HasSubstr(c.hint)) << c.query;
        EXPECT_EQ(parsed.hint.find('\n'), std::string::npos) << c.query;
    }
}

// A small book: what each rule must tell apart.
class FindBook : public ::testing::Test
{
protected:
    FindBook()
    {
        DefineCatTable(categories);
        DefineLogTable(movements, categories);
        addCategory(1, "ΔΕΗ");
        addCategory(2, "Σούπερ μάρκετ");
        addCategory(3, "Μισθός");
        addCategory(4, "καφές");
        add(day(2023, 12, 31), 1, {}, 120, "Λογαριασμός ρεύματος");
        add(day(2024, 1, 15), 2, {}, 45.2, "Φούρνος Παπαδόπουλος");
        add(day(2024, 2, 29), 3, 1500, {}, "ΜΙΣΘΟΣ ΦΕΒΡΟΥΑΡΙΟΥ");
        add(day(2024, 3, 1), 4, {}, 3.5, "Καφές με τον Νίκο");
        add(day(2024, 3, 15), 2, 0, 120, "σούπερ μάρκετ Γαλαξίας 120 τεμ.");
        add(day(2024, 4, 1), 1, 10, {}, "επιστροφή ΔΕΗ");
        add(day(2022, 6, 1), 2, {}, 99.999, "");
        add(day(2024, 5, 5), 4, {}, {}, "καφες χωρίς ποσό");
    }

    void addCategory(int32_t number, const std::string& name)
    {
        categories.append();
        categories.fieldByName("CatNum").setAsInteger(number);
        categories.fieldByName("Category").setAsString(cp(name));
        categories.post();
    }

    void add(int32_t date, int32_t category, std::optional<double> receipt,
             std::optional<double> payment, const std::string& description)
    {
        movements.append();
        movements.fieldByName("Date").setValue(Variant::fromDate(date));
        movements.fieldByName("CatNum").setAsInteger(category);
        if (receipt)
            movements.fieldByName("Eispraxi").setAsFloat(*receipt);
        if (payment)
            movements.fieldByName("Pliromi").setAsFloat(*payment);
        if (!description.empty())
            movements.fieldByName("Perigrafi").setAsString(cp(description));
        movements.post();
    }

    // The movements found, by their numbers in the order added (1-based), through the
    // finder over the whole log; each checked against the one-movement matcher.
    std::vector<int> found(const std::string& text)
    {
        const ParsedQuery parsed = parseQuery(text);
        EXPECT_TRUE(parsed.query) << text << ": " << parsed.hint;
        if (!parsed.query)
            return {};
        finder.refresh(movements);
        std::vector<int> numbers;
        for (const int row : finder.find(*parsed.query))
            numbers.push_back(row + 1);
        std::vector<int> oneByOne;
        for (size_t row = 0; row < finder.size(); ++row) {
            if (matches(*parsed.query, finder.facts(row)))
                oneByOne.push_back(static_cast<int>(row) + 1);
        }
        EXPECT_EQ(numbers, oneByOne) << text;
        MovementFinder onePass;
        std::vector<int> inOnePass;
        for (const int row : onePass.findOnce(movements, *parsed.query))
            inOnePass.push_back(row + 1);
        EXPECT_EQ(numbers, inOnePass) << text;
        EXPECT_EQ(onePass.totals().receiptCents, finder.totals().receiptCents) << text;
        EXPECT_EQ(onePass.totals().paymentCents, finder.totals().paymentCents) << text;
        return numbers;
    }

    MemTable categories{"CatTable"};
    MemTable movements{"LogTable"};
    MovementFinder finder;
};

TEST_F(FindBook, EveryRuleFindsItsMovements)
{
    using V = std::vector<int>;
    const struct
    {
        std::string query;
        V expected;
    } cases[] = {
        // 10: everything.
        {"", V{1, 2, 3, 4, 5, 6, 7, 8}},
        // 1: words in the description or the category's name, folded.
        {"φουρνος", V{2}},
        {"δεη", V{1, 6}},
        {"καφες", V{4, 8}},
        {"ΜΙΣΘΌΣ", V{3}},
        {"μαρκετ", V{2, 5, 7}},
        {"ΦΟΎΡΝΟΣ ΠΑΠΑΔΌΠΟΥΛΟΣ", V{2}},
        {"φουρνος δεη", V{}},
        {"xyz", V{}},
        {"😀", V{}},
        // 2: a phrase.
        {"\"με τον\"", V{4}},
        {"\"σούπερ μάρκετ\"", V{2, 5, 7}},
        {"\"μάρκετ γαλαξίας\"", V{5}},
        {"\"τον νικο με\"", V{}},
        // 3: in the category's name only.
        {"κατ:δεη", V{1, 6}},
        {"cat:ΚΑΦΕΣ", V{4, 8}},
        {"κατ:ρευμα", V{}},
        {"κατ:\"σουπερ μαρκετ\"", V{2, 5, 7}},
        // 4: a receipt or a payment that is there and not zero.
        {"+", V{3, 6}},
        {"-", V{1, 2, 4, 5, 7}},
        // 5: comparisons with the receipt or the payment, to the cent.
        {">100", V{1, 3, 5}},
        {">=120", V{1, 3, 5}},
        {"<10", V{4, 5}},
        {"<=10", V{4, 5, 6}},
        {"=45,20", V{2}},
        {"=45.2", V{2}},
        {"=100", V{7}},
        {"=0", V{5}},
        // 6: an amount range, both ends inside.
        {"3,5..10", V{4, 6}},
        {"100..1500", V{1, 3, 5, 7}},
        // 7: days, months, years and their ranges.
        {"15/3/2024", V{5}},
        {"2024-03-15", V{5}},
        {"3/2024", V{4, 5}},
        {"2024-02", V{3}},
        {"2024", V{2, 3, 4, 5, 6, 8}},
        {"2022..2023", V{1, 7}},
        {"1/2024..3/2024", V{2, 3, 4, 5}},
        {"29/2/2024..1/3/2024", V{3, 4}},
        // 8: a bare number is an amount or a text.
        {"120", V{1, 5}},
        {"45,20", V{2}},
        {"1500", V{3}},
        // 9: negation of any term.
        {"-κατ:δεη", V{2, 3, 4, 5, 7, 8}},
        {"-\"σούπερ μάρκετ\"", V{1, 3, 4, 6, 8}},
        {"-2023", V{2, 3, 4, 5, 6, 7, 8}},
        {"--", V{3, 6, 8}},
        {"-😀", V{1, 2, 3, 4, 5, 6, 7, 8}},
        // Every term must hold.
        {"2024 - κατ:μαρκετ", V{2, 5}},
        {"δεη + 2024", V{6}},
        {"μαρκετ -φουρνος >100", V{5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(c.query), c.expected) << c.query;
}

TEST_F(FindBook, TotalsAreThoseOfTheMovementsFound)
{
    found("2024");
    EXPECT_EQ(finder.totals().count, 6u);
    EXPECT_EQ(finder.totals().receiptCents, 151000);
    EXPECT_EQ(finder.totals().paymentCents, 4520 + 350 + 12000);
    EXPECT_EQ(totalsLine(finder.totals(), RegionalSettings::greek()),
              "6 κινήσεις · Είσπραξη 1.510,00 · Πληρωμή 168,70 · Υπόλοιπο 1.341,30");
    found("-");
    EXPECT_EQ(totalsLine(finder.totals(), RegionalSettings::greek()),
              "5 κινήσεις · Είσπραξη 0,00 · Πληρωμή 388,70 · Υπόλοιπο −388,70");
    found("επιστροφη");
    RegionalSettings english;
    english.decimalSeparator = '.';
    english.thousandSeparator = ',';
    EXPECT_EQ(totalsLine(finder.totals(), english),
              "1 κίνηση · Είσπραξη 10.00 · Πληρωμή 0.00 · Υπόλοιπο 10.00");
    EXPECT_EQ(groupedAmount(-123456789012, RegionalSettings::greek()), "−1.234.567.890,12");
    EXPECT_EQ(totalsLine(Totals{1000000, 5, 100000}, RegionalSettings::greek()),
              "1.000.000 κινήσεις · Είσπραξη 0,05 · Πληρωμή 1.000,00 · Υπόλοιπο −999,95");
}

TEST_F(FindBook, TheFinderReadsTheLogAgainOnlyAfterItChanged)
{
    EXPECT_EQ(found("ψωμί"), std::vector<int>{});
    movements.setRecNo(2);
    movements.edit();
    movements.fieldByName("Perigrafi").setAsString(cp("Ψωμί"));
    EXPECT_EQ(found("ψωμί"), std::vector<int>{}) << "an edit not yet posted";
    movements.post();
    EXPECT_EQ(found("ψωμί"), std::vector<int>{2});
    // The rows follow a sort: the found movement is now the first by payment descending.
    movements.sortByFields("Pliromi", mtcoDescending);
    found("ψωμί");
    ASSERT_EQ(finder.rows().size(), 1u);
    movements.setRecNo(finder.rows()[0] + 1);
    EXPECT_EQ(utf8(movements.fieldByName("Perigrafi").asString()), "Ψωμί");
    movements.deleteRecord();
    EXPECT_EQ(found("ψωμί"), std::vector<int>{});
    EXPECT_EQ(finder.size(), 7u);
    // Texts given back are read again for the next query that searches them.
    finder.releaseTexts();
    EXPECT_EQ(found("φουρνος"), std::vector<int>{});
    EXPECT_EQ(found("κατ:καφες").size(), 2u);
}

TEST_F(FindBook, AQueryTypedLetterByLetterFindsWhatItFindsAlone)
{
    // Each step is found from the one before where it can be (when it found few of the
    // movements, as here); a finder of its own, which has found nothing before, must agree,
    // movements and totals.
    for (int i = 0; i < 40; ++i)
        add(day(2024, 6, 1 + i % 28), 4, {}, 1 + i, "άλλο");
    const char* const steps[] = {
        "μ",        "μα",         "μαρ",         "μαρκ",         "μαρκετ",
        "μαρκετ -", "μαρκετ - 1", "μαρκετ - 12", "μαρκετ - 120", "μ -",
        "μαρκετ",   "-μαρκετ",    "\"σ",         "\"σουπερ μ\"", "\"σουπερ μα\""};
    for (const char* step : steps) {
        const ParsedQuery parsed = parseQuery(step);
        if (!parsed.query)
            continue;
        finder.refresh(movements);
        const std::vector<int> stepwise = finder.find(*parsed.query);
        const Totals totals = finder.totals();
        MovementFinder alone;
        EXPECT_EQ(alone.find(movements, *parsed.query), stepwise) << step;
        EXPECT_EQ(alone.totals().count, totals.count) << step;
        EXPECT_EQ(alone.totals().receiptCents, totals.receiptCents) << step;
        EXPECT_EQ(alone.totals().paymentCents, totals.paymentCents) << step;
    }
}

TEST(FoundPlaces, MarkWordsAndPhrasesNotNegatedTerms)
{
    const auto places = [](const std::string& query, const std::string& text, Column column) {
        return foundPlaces(*parseQuery(query).query, folded(cp(text)), column);
    };
    using P = std::vector<std::pair<size_t, size_t>>;
    EXPECT_EQ(places("φουρνος", "Φούρνος και φούρνος", Column::Description), (P{{0, 7}, {12, 7}}));
    EXPECT_EQ(places("ουρ φουρ", "Φούρνος", Column::Description), (P{{0, 4}}));
    EXPECT_EQ(places("\"σουπερ μ\" μαρκετ", "σούπερ μάρκετ", Column::Description), (P{{0, 13}}));
    EXPECT_EQ(places("κατ:δεη", "ΔΕΗ", Column::Description), P{});
    EXPECT_EQ(places("κατ:δεη", "ΔΕΗ", Column::Category), (P{{0, 3}}));
    EXPECT_EQ(places("-δεη 2024 >5", "ΔΕΗ 2024", Column::Description), P{});
    EXPECT_EQ(places("120", "120 τεμ.", Column::Description), (P{{0, 3}}));
}

} // namespace
} // namespace tamisko::find
