// Statements of the shapes that real banks and programs write and that went wrong once:
// each fixture in testdata/import is a small hand-written file of one such shape.
#include "data/Cp1253.h"
#include "data/DayNumber.h"
#include "data/import/ImportFile.h"
#include "TestFiles.h"

#include <cstdlib>
#include <ctime>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tamisko::import {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

double day(int year, int month, int dayOfMonth)
{
    return days::fromCivil({year, month, dayOfMonth});
}

std::string fixture(const std::string& name)
{
    const testing::Bytes bytes = testing::readFile(TAMISKO_TEST_DATA_DIR "/import/" + name);
    return std::string(bytes.begin(), bytes.end());
}

struct Movement
{
    double date;
    double receipt;
    double payment;
    std::string description; // UTF-8
    friend bool operator==(const Movement&, const Movement&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Movement& m)
    {
        const auto civil = days::toCivil(static_cast<int32_t>(m.date));
        return out << civil.year << '-' << civil.month << '-' << civil.day << " +" << m.receipt
                   << " -" << m.payment << " \"" << m.description << '"';
    }
};

std::vector<Movement> validMovements(const ImportFile& file)
{
    std::vector<Movement> out;
    for (const ImportRow& row : file.rows) {
        if (row.status == RowStatus::Valid)
            out.push_back(
                {row.date, row.receipt, row.payment, cp1253::toUtf8OrThrow(file.description(row))});
    }
    return out;
}

// The time zone of the process for the life of the object.
class TimeZone
{
public:
    explicit TimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone()
    {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// OFX ---------------------------------------------------------------------------------

class OfxDates : public ::testing::TestWithParam<const char*>
{};

// The day written stands, whatever the zone after it and wherever the computer is.
TEST_P(OfxDates, AreTheCalendarDateWritten)
{
    const TimeZone zone(GetParam());
    ReadSettings dollars; // the statement is in dollars
    dollars.acceptedCurrency = "USD";
    const ImportFile file = readImport(fixture("ofx1-zones-and-open-leaves.ofx"), dollars);
    EXPECT_EQ(file.settings.format, Format::Ofx);
    EXPECT_THAT(validMovements(file),
                ElementsAre(Movement{day(2024, 1, 2), 0, 10, "Coffee & Co"},
                            Movement{day(2024, 1, 2), 0, 20, "AT&T Wireless"},
                            Movement{day(2024, 1, 3), 1500.5, 0, "PAYROLL - January"}));
    ASSERT_EQ(file.rows.size(), 4u);
    EXPECT_EQ(file.rows[3].status, RowStatus::Invalid);
    EXPECT_EQ(file.rows[3].line, 46);
    EXPECT_EQ(file.rows[0].line, 23);
    EXPECT_NE(file.rows[0].transactionId, 0u); // FITID kept
    EXPECT_NE(file.rows[0].transactionId, file.rows[1].transactionId);
}

INSTANTIATE_TEST_SUITE_P(Zones, OfxDates,
                         ::testing::Values("UTC0", "Pacific/Kiritimati", "Pacific/Pago_Pago",
                                           "Europe/Athens"),
                         [](const auto& info) { return "zone" + std::to_string(info.index); });

// A file of several accounts asks which; an account in another currency needs consent;
// a memo that repeats the name is not doubled.
TEST(OfxStatement, SeveralAccountsAskWhichAndDollarsNeedConsent)
{
    const std::string text = fixture("ofx-two-accounts-in-dollars.ofx");
    try {
        readImport(text, {});
        FAIL() << "two accounts were read as one";
    } catch (const ImportChoiceNeeded& question) {
        EXPECT_EQ(question.kind(), ImportChoiceNeeded::Kind::Account);
        EXPECT_THAT(question.accounts(), ElementsAre(AccountSummary{"1001", "USD", 2},
                                                     AccountSummary{"2002", "EUR", 1}));
        EXPECT_THAT(question.what(), HasSubstr("«2002» (EUR): 1 κίνηση"));
    }
    ReadSettings settings;
    settings.account = "1001";
    try {
        readImport(text, settings);
        FAIL() << "dollars were taken as euros without asking";
    } catch (const ImportChoiceNeeded& question) {
        EXPECT_EQ(question.kind(), ImportChoiceNeeded::Kind::Currency);
        EXPECT_THAT(question.options(), ElementsAre("USD"));
    }
    settings.acceptedCurrency = "USD";
    EXPECT_THAT(validMovements(readImport(text, settings)),
                ElementsAre(Movement{day(2024, 3, 4), 0, 6.6, "POS PURCHASE;DINER #12"},
                            Movement{day(2024, 3, 5), 0, 100, "TRANSFER TO 2002"}));
    settings = {};
    settings.account = "2002";
    EXPECT_THAT(validMovements(readImport(text, settings)),
                ElementsAre(Movement{day(2024, 3, 5), 100, 0, "TRANSFER FROM 1001"}));
    settings.account = "3003";
    EXPECT_THROW(readImport(text, settings), ImportError);
}

std::string ofxWithTransactions(int count, std::string_view transaction)
{
    std::string text = "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                       "<BANKTRANLIST>\n";
    for (int i = 0; i < count; ++i)
        text += transaction;
    text += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    return text;
}

TEST(OfxReader, RefusesNestingDeeperThanAnyStatementBeforeReadingOn)
{
    std::string deep = "OFXHEADER:100\n\n<OFX>\n";
    for (int i = 0; i < 20000; ++i)
        deep += "<AGGREGATE>";
    try {
        readImport(deep, {});
        FAIL() << "a file nested 20,000 deep was read";
    } catch (const ImportError& error) {
        EXPECT_THAT(error.what(), HasSubstr("φωλιασμένα"));
        EXPECT_EQ(error.line(), 4);
    }
}

// Elements without a value and without an end tag (an empty MEMO in every transaction)
// are closed with their transaction: a long statement of them is no deep nesting.
TEST(OfxReader, EmptyElementsLeftOpenDoNotAddUp)
{
    const std::string text = ofxWithTransactions(
        5000, "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-1.00<MEMO><NAME>x</STMTTRN>\n");
    const ImportFile file = readImport(text, {});
    EXPECT_EQ(file.validRows(), 5000);
}

TEST(OfxReader, ReportsItsProgressThroughTheFile)
{
    const std::string text =
        ofxWithTransactions(10000, "<STMTTRN><DTPOSTED>20240105<TRNAMT>-1.00<NAME>x</STMTTRN>\n");
    std::vector<size_t> reported;
    const ImportFile file = readImport(text, {}, {}, [&](size_t done, size_t total) {
        EXPECT_EQ(total, text.size());
        reported.push_back(done);
    });
    EXPECT_EQ(file.validRows(), 10000);
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
}

// Hostile files -----------------------------------------------------------------------

// Junk between and after the movements is counted in full, but only the first lines of
// it are kept with their reasons.
TEST(BoundedProblems, JunkRowsAreCountedAndOnlyTheFirstKept)
{
    std::string text = "Ημερομηνία;Περιγραφή;Ποσό\n05/03/2024;Φούρνος;-2,50\n";
    for (int i = 0; i < 1000; ++i)
        text += "xx;junk " + std::to_string(i) + ";zz\n";
    text += "06/03/2024;Μισθός;1500,00\n";
    for (int i = 0; i < 500; ++i)
        text += "Σύνολο;;\n";
    const ImportFile file = readImport(text, {});
    EXPECT_EQ(file.validRows(), 2);
    EXPECT_EQ(file.invalidRows(), 1000);
    EXPECT_EQ(file.rows.size(), 2 + kKeptProblems);
    EXPECT_EQ(file.rows[1].line, 3);
    EXPECT_EQ(file.rows[1].status, RowStatus::Invalid);
    EXPECT_EQ(file.skippedLines, 500);
    ASSERT_EQ(file.skipped.size(), kKeptProblems);
    EXPECT_EQ(file.skipped.front().line, 1004);
}

TEST(BoundedProblems, AHomeBankSplitOfThousandsOfPartsIsOneInvalidRow)
{
    std::string parts;
    for (int i = 0; i < 5000; ++i)
        parts += i ? "||1" : "1";
    const std::string text = "<?xml version=\"1.0\"?>\n<homebank v=\"1.4\">\n"
                             "<account key=\"1\" name=\"A\"/>\n"
                             "<ope date=\"738891\" amount=\"-1\" account=\"1\" scat=\"" +
                             parts + "\" samt=\"" + parts + "\" smem=\"\"/>\n</homebank>\n";
    const ImportFile file = readImport(text, {});
    ASSERT_EQ(file.rows.size(), 1u);
    EXPECT_EQ(file.rows[0].status, RowStatus::Invalid);
    EXPECT_THAT(file.reason(file.rows[0]), HasSubstr("100"));
}

// HomeBank ----------------------------------------------------------------------------

ImportFile readHomeBankFixture(ReadSettings settings = {})
{
    return readImport(fixture("homebank-floats-currencies-transfers.xhb"), settings);
}

TEST(HomeBankBook, WithSeveralAccountsAsksWhichListingEach)
{
    try {
        readHomeBankFixture();
        FAIL() << "several accounts were read as one";
    } catch (const ImportChoiceNeeded& question) {
        EXPECT_EQ(question.kind(), ImportChoiceNeeded::Kind::Account);
        EXPECT_THAT(question.options(),
                    ElementsAre("Τρεχούμενος", "Ταμιευτήριο", "Ταξίδι Ιαπωνία"));
        EXPECT_THAT(question.accounts(), ElementsAre(AccountSummary{"Τρεχούμενος", "EUR", 3},
                                                     AccountSummary{"Ταμιευτήριο", "EUR", 1},
                                                     AccountSummary{"Ταξίδι Ιαπωνία", "JPY", 1}));
        EXPECT_THAT(question.what(), HasSubstr("«Ταξίδι Ιαπωνία» (JPY): 1 κίνηση"));
    }
}

struct AccountCase
{
    const char* account;
    std::vector<Movement> movements;
};

class HomeBankAccount : public ::testing::TestWithParam<AccountCase>
{};

// Floating amounts come in as cents; a transfer is a movement of the account read.
TEST_P(HomeBankAccount, ReadsTheChosenAccountInCents)
{
    ReadSettings settings;
    settings.account = GetParam().account;
    const ImportFile file = readHomeBankFixture(settings);
    EXPECT_THAT(validMovements(file), ::testing::ElementsAreArray(GetParam().movements));
    EXPECT_EQ(file.invalidRows(), 0);
    EXPECT_EQ(file.roundedAmounts, 0); // binary noise is no rounding to report
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, HomeBankAccount,
    ::testing::Values(AccountCase{"Τρεχούμενος",
                                  {{day(2024, 1, 6), 0, 5.49, "Φούρνος"},
                                   {day(2024, 1, 7), 1218.60, 0, "Μισθός Ιανουαρίου"},
                                   {day(2024, 1, 8), 0, 100, "Μεταφορά προς «Ταμιευτήριο»"}}},
                      AccountCase{"Ταμιευτήριο",
                                  {{day(2024, 1, 8), 100, 0, "Μεταφορά από «Τρεχούμενος»"}}}));

TEST(HomeBankBook, AnAccountInAnotherCurrencyNeedsConsent)
{
    ReadSettings settings;
    settings.account = "Ταξίδι Ιαπωνία";
    try {
        readHomeBankFixture(settings);
        FAIL() << "yen were taken as euros without asking";
    } catch (const ImportChoiceNeeded& question) {
        EXPECT_EQ(question.kind(), ImportChoiceNeeded::Kind::Currency);
        EXPECT_THAT(question.options(), ElementsAre("JPY"));
    }
    settings.acceptedCurrency = "JPY";
    EXPECT_THAT(validMovements(readHomeBankFixture(settings)),
                ElementsAre(Movement{day(2024, 1, 10), 0, 1500, "Ramen"}));
}

// Delimited text ----------------------------------------------------------------------

struct CsvCase
{
    const char* name;
    const char* file;
    std::vector<Movement> movements;
    int invalid = 0;
    int rounded = 0;
    char separator = 0; // 0: not checked
};

class CsvStatement : public ::testing::TestWithParam<CsvCase>
{};

TEST_P(CsvStatement, ReadsAsAPersonWould)
{
    const ImportFile file = readImport(fixture(GetParam().file), {});
    EXPECT_THAT(validMovements(file), ElementsAreArray(GetParam().movements));
    EXPECT_EQ(file.invalidRows(), GetParam().invalid);
    EXPECT_EQ(file.roundedAmounts, GetParam().rounded);
    if (GetParam().separator != 0) {
        EXPECT_EQ(file.settings.separator, GetParam().separator);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CsvStatement,
    ::testing::Values(
        // Month names in three languages; more than two decimals rounded and counted.
        CsvCase{"greek_month_names",
                "gr-month-names-three-decimals.csv",
                {{day(2019, 12, 12), 0, 1234.5, "ΣΟΥΠΕΡ ΜΑΡΚΕΤ"},
                 {day(2019, 12, 14), 0, 45.13, "ΠΡΑΤΗΡΙΟ ΚΑΥΣΙΜΩΝ"},
                 {day(2020, 5, 15), 10, 0, "ΕΠΙΣΤΡΟΦΗ"}},
                0,
                1},
        CsvCase{"english_month_names_pounds",
                "uk-month-names-paid-out-in.csv",
                {{day(2019, 12, 12), 0, 67.4, "TESCO STORES 2041"},
                 {day(2019, 12, 13), 1100, 0, "SALARY ACME LTD"},
                 {day(2019, 12, 14), 0, 2.4, "TFL TRAVEL CH"}}},
        CsvCase{"cr_dr_after_the_amount",
                "uk-cr-dr-markers.csv",
                {{day(2019, 12, 16), 0, 120, "COUNCIL TAX"},
                 {day(2019, 12, 17), 1015.99, 0, "REFUND AMAZON"}}},
        // Booking day, not value date; counterpart and purpose, not the holder's IBAN nor
        // the booking type; Soll and Haben; a blank marker among both kinds is refused.
        CsvCase{"german_soll_haben",
                "de-soll-haben-value-date.csv",
                {{day(2019, 12, 12), 0, 34.5, "Stadtwerke Musterstadt - Rechnung 4711"},
                 {day(2019, 12, 13), 2100, 0, "Muster GmbH - Gehalt Dezember"}},
                1},
        CsvCase{"blank_marker_is_the_other_side",
                "blank-marker-means-debit.csv",
                {{day(2024, 3, 2), 1500, 0, "SALARY"}, {day(2024, 3, 3), 0, 20, "SHOP"}}},
        CsvCase{"preamble_with_its_own_separators",
                "preamble-with-its-own-separators.csv",
                {{day(2023, 12, 1), 0, 850, "Miete Dezember, Wohnung 3"},
                 {day(2023, 12, 4), 0, 4.2, "Backerei Schmidt"},
                 {day(2023, 12, 15), 2310, 0, "Gehalt"}},
                0,
                0,
                ';'},
        // Net, not Gross: the fee is the account's too; the pending row waits.
        CsvCase{"paypal_net_and_pending",
                "paypal-net-pending.csv",
                {{day(2024, 3, 5), 0, 25, "Online Shop Ltd"},
                 {day(2024, 3, 6), 48.3, 0, "Maria Papadopoulou"}}},
        CsvCase{"debit_and_credit_without_header",
                "no-header-debit-credit.csv",
                {{day(2024, 3, 2), 0, 45.2, "ΣΟΥΠΕΡ ΜΑΡΚΕΤ"},
                 {day(2024, 3, 3), 0, 12, "ΦΑΡΜΑΚΕΙΟ"},
                 {day(2024, 3, 5), 1250, 0, "ΜΙΣΘΟΔΟΣΙΑ"},
                 {day(2024, 3, 6), 0, 80, "ΔΕΗ"}}},
        CsvCase{"continuation_lines",
                "continuation-lines.csv",
                {{day(2024, 3, 2), 0, 45.2,
                  "ΠΛΗΡΩΜΗ ΚΑΡΤΑΣ ΣΟΥΠΕΡ ΜΑΡΚΕΤ ΑΒ ΑΘΗΝΑ ΑΡ. ΣΥΝΑΛΛΑΓΗΣ 123456"},
                 {day(2024, 3, 5), 1250, 0, "ΜΙΣΘΟΔΟΣΙΑ"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The booking date, not the statement's period nor the value date; the item's text, not
// an identifier; a currency column other than the book's needs consent.
TEST(CsvStatement, BookingDatesItemTextsAndTheCurrencyColumn)
{
    const std::string text = fixture("csv-period-dates-items-dollars.csv");
    try {
        readImport(text, {});
        FAIL() << "dollars were taken as euros without asking";
    } catch (const ImportChoiceNeeded& question) {
        EXPECT_EQ(question.kind(), ImportChoiceNeeded::Kind::Currency);
        EXPECT_THAT(question.options(), ElementsAre("USD"));
    }
    ReadSettings settings;
    settings.acceptedCurrency = "USD";
    EXPECT_THAT(
        validMovements(readImport(text, settings)),
        ElementsAre(Movement{day(2024, 3, 2), 0, 6.99, "Radio Shop - Monthly subscription"},
                    Movement{day(2024, 3, 22), 9.41, 0, "Noble Benefactor - Donation received"}));
}

// One column names who paid, another who was paid, the holder in the other: a receipt
// names its payer, a payment its payee.
TEST(CsvStatement, PayerAndPayeeColumnsNameTheCounterpartOfEachSide)
{
    EXPECT_THAT(validMovements(readImport(fixture("de-payer-and-payee-columns.csv"), {})),
                ElementsAre(Movement{day(2024, 3, 19), 0, 40, "Stadtwerke Muster - Abschlag Marz"},
                            Movement{day(2024, 3, 18), 1046.37, 0, "Muster GmbH - Gehalt Marz"}));
}

// A card payment abroad: the amount is booked in euros, its original currency is no
// reason to ask; the partner's name is the counterpart.
TEST(CsvStatement, TheOriginalCurrencyOfACardPaymentIsNotTheAmounts)
{
    EXPECT_THAT(validMovements(readImport(fixture("card-payment-in-original-currency.csv"), {})),
                ElementsAre(Movement{day(2024, 4, 2), 0, 10.99, "Musikdienst AB - Premium, April"},
                            Movement{day(2024, 4, 3), 0, 18.4, "BOOKSHOP NEW YORK - Order 77"}));
}

// A fee charged besides the amount is paid too; the completed date is the booking's,
// the started one the card's; the pending row waits.
TEST(CsvStatement, AFeeBesideTheAmountIsPaidOnTheCompletedDate)
{
    const ImportFile file = readImport(fixture("fee-beside-amount-completed-dates.csv"), {});
    EXPECT_THAT(validMovements(file),
                ElementsAre(Movement{day(2024, 5, 2), 0, 4.5, "Bakery"},
                            Movement{day(2024, 5, 4), 0, 50.5, "Exchanged to USD"}));
    EXPECT_EQ(file.skippedLines, 1);
}

// A budgeting app's export of several accounts: the user chooses one, whose movements
// alone come in (a transfer between the two is one movement of each).
TEST(CsvStatement, AnExportOfSeveralAccountsAsksWhich)
{
    const std::string text = fixture("two-accounts-one-export.csv");
    try {
        readImport(text, {});
        FAIL() << "two accounts were read as one";
    } catch (const ImportChoiceNeeded& question) {
        EXPECT_EQ(question.kind(), ImportChoiceNeeded::Kind::Account);
        EXPECT_THAT(question.accounts(),
                    ElementsAre(AccountSummary{"Cash", "", 2}, AccountSummary{"Card", "", 2}));
    }
    ReadSettings settings;
    settings.account = "Cash";
    EXPECT_THAT(validMovements(readImport(text, settings)),
                ElementsAre(Movement{day(2024, 12, 6), 0, 5.5, "bread"},
                            Movement{day(2024, 12, 7), 0, 200, ""}));
    settings.account = "Wallet";
    EXPECT_THROW(readImport(text, settings), ImportError);
}

TEST(CsvStatement, PendingRowsAreLeftOutWithANotice)
{
    const ImportFile file = readImport(fixture("paypal-net-pending.csv"), {});
    EXPECT_EQ(file.skippedLines, 1);
    ASSERT_EQ(file.notices.size(), 1u);
    EXPECT_THAT(file.notices[0], HasSubstr("εκκρεμείς"));
}

// Western European text is found by its bytes; letters cp1253 lacks take their closest
// form and are counted.
TEST(CsvStatement, WesternEuropeanTextIsNotReadAsGreek)
{
    const ImportFile file = readImport(fixture("fr-cp1252.csv"), {});
    EXPECT_EQ(file.settings.encoding, Encoding::Cp1252);
    EXPECT_THAT(validMovements(file),
                ElementsAre(Movement{day(2024, 1, 5), 0, 84.2, "Electricite de France"},
                            Movement{day(2024, 1, 6), 0, 3.5, "Strasse Cafe creme"},
                            Movement{day(2024, 1, 8), 0, 12, "OEuvre a velo, €"}));
    EXPECT_EQ(file.textChanges.approximated, 8); // É é ß é è Œ à é
    EXPECT_EQ(file.textChanges.unknown, 0);

    ReadSettings latin1;
    latin1.encoding = Encoding::Latin1;
    EXPECT_EQ(validMovements(readImport(fixture("fr-cp1252.csv"), latin1))[0].description,
              "Electricite de France");
}

// ISO 20022 and MT940 ------------------------------------------------------------------

TEST(EuropeanStatement, Camt053BookedEntriesWithCounterpartAndPurpose)
{
    const ImportFile file = readImport(fixture("camt053-booked-and-pending.xml"), {});
    EXPECT_EQ(file.settings.format, Format::Camt);
    EXPECT_THAT(validMovements(file),
                ElementsAre(Movement{day(2024, 1, 5), 0, 84.2,
                                     "Stadtwerke Muster - Strom Januar - Kunde 4711"},
                            Movement{day(2024, 1, 31), 2100, 0, "Muster GmbH - Gehalt Januar"}));
    EXPECT_EQ(file.rows[0].line, 8);
    EXPECT_EQ(file.skippedLines, 1); // the pending entry
    EXPECT_EQ(file.notices.size(), 1u);
}

// A later version with namespace prefixes: the status as a code, the booking date with a
// time, the counterpart as a party, the lines of the purpose joined (of the first
// transaction only), the other texts when there is no purpose; an account known by
// another identification than an IBAN, in two statements.
TEST(EuropeanStatement, Camt053PrefixedCodesPartiesAndFallbackTexts)
{
    const ImportFile file = readImport(fixture("camt053-prefixed-codes-and-fallbacks.xml"), {});
    EXPECT_EQ(file.settings.format, Format::Camt);
    EXPECT_THAT(validMovements(file),
                ElementsAre(Movement{day(2024, 2, 3), 0, 12.5, "Shop & Co - Line one - Line <two>"},
                            Movement{day(2024, 2, 4), 7, 0, "Payer - tx info"},
                            Movement{day(2024, 2, 6), 0, 1, ""},
                            Movement{day(2024, 2, 6), 0, 1, ""}));
    ASSERT_EQ(file.rows.size(), 6u);
    EXPECT_EQ(file.rows[0].line, 8);
    EXPECT_EQ(file.reason(file.rows[2]), "Λείπει ή δεν είναι έγκυρο το ποσό (Amt).");
    EXPECT_EQ(cp1253::toUtf8OrThrow(file.description(file.rows[2])), "entry info");
    EXPECT_EQ(file.reason(file.rows[3]),
              "Λείπει ή δεν είναι έγκυρη η ημερομηνία λογισμού (BookgDt).");
    EXPECT_EQ(file.rows[3].line, 36);
    EXPECT_EQ(file.skippedLines, 1); // the pending entry
    // The bank's reference tells the two entries of the second statement for one.
    EXPECT_NE(file.rows[4].transactionId, 0u);
    EXPECT_EQ(file.rows[4].transactionId, file.rows[5].transactionId);
}

TEST(EuropeanStatement, Mt940BookingDatesSignsAndPurpose)
{
    const ImportFile file = readImport(fixture("mt940-booking-dates.sta"), {});
    EXPECT_EQ(file.settings.format, Format::Mt940);
    EXPECT_THAT(
        validMovements(file),
        ElementsAre(
            Movement{day(2023, 12, 29), 0, 12.5, "BAECKEREI SCHMIDT - Baeckerei Schmidt Filiale 3"},
            // Booked on 31 December, valued on 2 January.
            Movement{day(2023, 12, 31), 1500, 0, "GEHALT DEZEMBER MUSTER GMBH KUNDE 4711"},
            // The reversal of a debit is a credit.
            Movement{day(2024, 1, 3), 7, 0, "Rueckbuchung Lastschrift"}));
    EXPECT_EQ(file.rows[0].line, 6);
}

// A bank that puts the purpose in the non-SWIFT field ":NS:" (codes 01-14 the purpose, 15
// and 16 the counterpart, 17 the booking text): read from there when ":86:" gives none;
// the statement's own ":NS:" (the account holder) names no booking.
TEST(EuropeanStatement, Mt940PurposeInTheNonSwiftField)
{
    const ImportFile file = readImport(fixture("mt940-non-swift-purposes.sta"), {});
    EXPECT_EQ(file.settings.format, Format::Mt940);
    EXPECT_THAT(
        validMovements(file),
        ElementsAre(
            Movement{day(2024, 3, 4), 0, 45.2, "Supermarkt Muster - Einkauf Woche 10 Filiale 12"},
            Movement{day(2024, 3, 5), 1250, 0, "Arbeitgeber GmbH und Co KG - Gehalt"},
            Movement{day(2024, 3, 6), 0, 80, "STADTWERKE - Strom Maerz"}));
    EXPECT_EQ(file.rows[1].line, 14);
    EXPECT_NE(file.rows[0].transactionId, 0u); // the bank's reference after "//"
}

// SEPA purposes in the German and the Dutch structured form; amounts without decimals;
// the owner's reference ("EREF") is no transaction id; two accounts, one in francs.
TEST(EuropeanStatement, Mt940SepaPurposesWholeAmountsAndAccounts)
{
    const std::string text = fixture("mt940-sepa-purposes-two-accounts.sta");
    try {
        readImport(text, {});
        FAIL() << "two accounts were read as one";
    } catch (const ImportChoiceNeeded& question) {
        EXPECT_EQ(question.kind(), ImportChoiceNeeded::Kind::Account);
        EXPECT_THAT(question.options(),
                    ElementsAre("DE12500105170648489890", "CH9300762011623852957"));
    }
    ReadSettings settings;
    settings.account = "DE12500105170648489890";
    const ImportFile file = readImport(text, settings);
    EXPECT_THAT(
        validMovements(file),
        ElementsAre(Movement{day(2024, 3, 1), 0, 9, "STADTWERKE MUSTER - Strom Maerz Kunde 712"},
                    Movement{day(2024, 3, 4), 0, 12.5, "BAECKEREI SCHMIDT - Brot und Kuchen"},
                    Movement{day(2024, 3, 4), 0, 12.5, "BAECKEREI SCHMIDT - Brot und Kuchen"}));
    ASSERT_EQ(file.rows.size(), 3u);
    EXPECT_NE(file.rows[0].transactionId, 0u); // the bank's reference after "//"
    EXPECT_EQ(file.rows[1].transactionId, 0u);
    EXPECT_EQ(file.rows[2].transactionId, 0u);
    settings.account = "CH9300762011623852957";
    try {
        readImport(text, settings);
        FAIL() << "francs were taken as euros without asking";
    } catch (const ImportChoiceNeeded& question) {
        EXPECT_EQ(question.kind(), ImportChoiceNeeded::Kind::Currency);
        EXPECT_THAT(question.options(), ElementsAre("CHF"));
    }
    settings.acceptedCurrency = "CHF";
    EXPECT_THAT(validMovements(readImport(text, settings)),
                ElementsAre(Movement{day(2024, 3, 5), 20, 0, "GUTSCHRIFT ZINS"}));
}

// QIF ---------------------------------------------------------------------------------

TEST(QifStatement, SkipsInvestmentsReadsDottedDatesDayFirstAndKeepsTheRecordDate)
{
    const ImportFile file = readImport(fixture("qif-investments-first-split-dates.qif"), {});
    EXPECT_EQ(file.settings.dateOrder, DateOrder::DayMonthYear);
    EXPECT_THAT(validMovements(file),
                ElementsAre(Movement{day(2025, 11, 3), 0, 100, "ΣΟΥΠΕΡ ΜΑΡΚΕΤ"},
                            Movement{day(2025, 11, 3), 0, 20, "ΣΟΥΠΕΡ ΜΑΡΚΕΤ"},
                            Movement{day(2025, 11, 5), 0, 7.13, "ΠΕΡΙΠΤΕΡΟ"}));
    EXPECT_EQ(file.roundedAmounts, 1);
    EXPECT_EQ(file.invalidRows(), 0);
    ASSERT_EQ(file.notices.size(), 2u);
    EXPECT_THAT(file.notices[0], HasSubstr("επενδύσεις"));
    EXPECT_THAT(file.notices[1], HasSubstr("ημέρα/μήνας/έτος"));
}

TEST(QifStatement, DatesThatReadBothWaysNeedTheUsersOrder)
{
    const std::string text = "!Type:Bank\nD01/02/2024\nT-5.00\nPa\n^\nD03/02/2024\nT-6.00\nPb\n^\n";
    try {
        readImport(text, {});
        FAIL() << "an ambiguous order was guessed";
    } catch (const ImportChoiceNeeded& question) {
        EXPECT_EQ(question.kind(), ImportChoiceNeeded::Kind::DateOrder);
        EXPECT_THAT(question.options(), ElementsAre("dmy", "mdy"));
    }
    ReadSettings settings;
    settings.dateOrder = DateOrder::MonthDayYear;
    EXPECT_EQ(readImport(text, settings).rows.front().date, day(2024, 1, 2));
}

} // namespace
} // namespace tamisko::import
