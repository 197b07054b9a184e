#include "ImportBench.h"

#include "data/DataMdl.h"
#include "data/DayNumber.h"
#include "data/import/ImportFile.h"
#include "data/import/ImportPlan.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace tamisko::bench {

std::string generateStatement(const std::string& directory, int rows)
{
    const std::string path = directory + "/statement-" + std::to_string(rows) + ".csv";
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(directory);
    static const char* const phrases[] = {
        "ΣΟΥΠΕΡ ΜΑΡΚΕΤ ΣΚΛΑΒΕΝΙΤΗΣ",
        "ΦΟΥΡΝΟΣ ΠΑΠΑΔΟΠΟΥΛΟΣ",
        "ΒΕΝΖΙΝΗ SHELL ΑΘΗΝΩΝ",
        "ΔΕΗ ΛΟΓΑΡΙΑΣΜΟΣ ΡΕΥΜΑΤΟΣ",
        "ΕΥΔΑΠ ΛΟΓΑΡΙΑΣΜΟΣ ΝΕΡΟΥ",
        "COSMOTE ΚΙΝΗΤΟ",
        "ΦΑΡΜΑΚΕΙΟ ΚΕΝΤΡΟΥ",
        "ΤΑΒΕΡΝΑ Ο ΜΙΧΑΛΗΣ",
        "ΜΙΣΘΟΔΟΣΙΑ",
        "ΤΟΚΟΙ ΚΑΤΑΘΕΣΕΩΝ",
        "ΔΟΣΗ ΣΤΕΓΑΣΤΙΚΟΥ",
        "ΚΟΙΝΟΧΡΗΣΤΑ ΠΟΛΥΚΑΤΟΙΚΙΑΣ",
        "σούπερ μάρκετ",
        "λαϊκή αγορά",
        "καφές με φίλους",
    };
    std::mt19937 random(20240101);
    std::ofstream out(path, std::ios::binary);
    out << "Αριθμός λογαριασμού;GR1601101250000000012300695;;;\n"
           "Περίοδος;01/01/2023 - 31/12/2024;;;\n"
           "Ημ/νία;Ημ/νία αξίας;Αιτιολογία;Ποσό;Υπόλοιπο\n";
    const int32_t first = days::fromCivil({2023, 1, 1});
    double balance = 10000;
    for (int i = 0; i < rows; ++i) {
        const auto civil = days::toCivil(first + static_cast<int32_t>(i * 730LL / rows));
        const char* phrase = phrases[random() % std::size(phrases)];
        const bool receipt = random() % 12 == 0;
        const double amount =
            (receipt ? 1 : -1) * (1 + static_cast<double>(random() % 20000) / 100);
        balance += amount;
        char line[256];
        std::snprintf(line, sizeof line, "%02d/%02d/%04d;%02d/%02d/%04d;%s %05d;%.2f;%.2f\n",
                      civil.day, civil.month, civil.year, civil.day, civil.month, civil.year,
                      phrase, static_cast<int>(random() % 100000), amount, balance);
        std::string text(line);
        // Greek banks write decimal commas.
        for (char& c : text) {
            if (c == '.')
                c = ',';
        }
        out << text;
    }
    out << "Σύνολο;;;;\n";
    return path;
}

std::string generateOfxStatement(const std::string& directory, int rows)
{
    const std::string path = directory + "/statement-" + std::to_string(rows) + ".ofx";
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(directory);
    std::mt19937 random(20240102);
    std::ofstream out(path, std::ios::binary);
    out << "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\n"
           "CHARSET:1252\nCOMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n"
           "<OFX>\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
           "<DTSERVER>20250101120000[+2:EET]<LANGUAGE>GRE</SONRS></SIGNONMSGSRSV1>\n"
           "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n"
           "<STMTRS><CURDEF>EUR<BANKACCTFROM><BANKID>011<ACCTID>12300695<ACCTTYPE>CHECKING"
           "</BANKACCTFROM>\n<BANKTRANLIST><DTSTART>20230101<DTEND>20241231\n";
    const int32_t first = days::fromCivil({2023, 1, 1});
    for (int i = 0; i < rows; ++i) {
        const auto civil = days::toCivil(first + static_cast<int32_t>(i * 730LL / rows));
        const bool receipt = random() % 12 == 0;
        const double amount =
            (receipt ? 1 : -1) * (1 + static_cast<double>(random() % 20000) / 100);
        char line[512];
        std::snprintf(line, sizeof line,
                      "<STMTTRN>\n<TRNTYPE>%s\n<DTPOSTED>%04d%02d%02d120000[+2:EET]\n"
                      "<TRNAMT>%.2f\n<FITID>%08d\n<NAME>CARD PURCHASE %05d\n"
                      "<MEMO>POS %06d ATHENS GR\n</STMTTRN>\n",
                      receipt ? "CREDIT" : "DEBIT", civil.year, civil.month, civil.day, amount, i,
                      static_cast<int>(random() % 100000), static_cast<int>(random() % 1000000));
        out << line;
    }
    out << "</BANKTRANLIST><LEDGERBAL><BALAMT>0.00<DTASOF>20241231</LEDGERBAL>\n"
           "</STMTRS></STMTTRNRS></BANKMSGSRSV1>\n</OFX>\n";
    return path;
}

namespace {

// One movement of the generated statements in the other formats.
struct GeneratedMovement
{
    days::CivilDate date;
    long cents = 0; // signed
    int reference = 0;
    int shop = 0;
};

// The movements of those statements: two years, one in twelve a receipt.
std::vector<GeneratedMovement> generatedMovements(int rows, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<GeneratedMovement> movements;
    movements.reserve(static_cast<size_t>(rows));
    const int32_t first = days::fromCivil({2023, 1, 1});
    for (int i = 0; i < rows; ++i) {
        GeneratedMovement movement;
        movement.date = days::toCivil(first + static_cast<int32_t>(i * 730LL / rows));
        const bool receipt = random() % 12 == 0;
        movement.cents = (receipt ? 1 : -1) * (100 + static_cast<long>(random() % 20000));
        movement.reference = i;
        movement.shop = static_cast<int>(random() % 100000);
        movements.push_back(movement);
    }
    return movements;
}

// "12.34" or "-12.34", with the decimal sign given.
std::string amountText(long cents, char decimal)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%ld%c%02ld", cents < 0 ? "-" : "", std::labs(cents) / 100,
                  decimal, std::labs(cents) % 100);
    return text;
}

} // namespace

std::string generateQifStatement(const std::string& directory, int rows)
{
    const std::string path = directory + "/statement-" + std::to_string(rows) + ".qif";
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(directory);
    std::ofstream out(path, std::ios::binary);
    out << "!Type:Bank\n";
    for (const GeneratedMovement& m : generatedMovements(rows, 20240104)) {
        char record[256];
        std::snprintf(record, sizeof record,
                      "D%02d/%02d/%04d\nT%s\nPCARD PURCHASE %05d\nMPOS %06d ATHENS GR\n^\n",
                      m.date.day, m.date.month, m.date.year, amountText(m.cents, '.').c_str(),
                      m.shop, m.reference);
        out << record;
    }
    return path;
}

std::string generateHomeBankStatement(const std::string& directory, int rows)
{
    const std::string path = directory + "/statement-" + std::to_string(rows) + ".xhb";
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(directory);
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n<homebank v=\"1.3999999999999999\" d=\"050206\">\n"
           "<properties title=\"Σπίτι\" curr=\"1\"/>\n"
           "<cur key=\"1\" flags=\"0\" iso=\"EUR\" name=\"Euro\" symb=\"€\" frac=\"2\"/>\n"
           "<account key=\"1\" pos=\"1\" type=\"1\" curr=\"1\" name=\"Τρεχούμενος\" "
           "initial=\"0\"/>\n"
           "<pay key=\"1\" name=\"ΣΟΥΠΕΡ ΜΑΡΚΕΤ\"/>\n<pay key=\"2\" name=\"ΦΟΥΡΝΟΣ\"/>\n"
           "<cat key=\"1\" name=\"τρόφιμα\"/>\n<cat key=\"2\" name=\"μισθός\"/>\n";
    // HomeBank's days count from 1 January of the year 1, as 1.
    const int32_t julianOffset = 738891 - days::fromCivil({2024, 1, 6});
    for (const GeneratedMovement& m : generatedMovements(rows, 20240105)) {
        char record[320];
        // HomeBank writes its amounts as doubles with their binary noise.
        std::snprintf(record, sizeof record,
                      "<ope date=\"%d\" amount=\"%.17g\" account=\"1\" paymode=\"4\" payee=\"%d\" "
                      "category=\"%d\" wording=\"POS %06d ATHENS GR\"/>\n",
                      days::fromCivil(m.date) + julianOffset, static_cast<double>(m.cents) / 100.0,
                      m.cents < 0 ? 1 : 2, m.cents < 0 ? 1 : 2, m.reference);
        out << record;
    }
    out << "</homebank>\n";
    return path;
}

std::string generateCamtStatement(const std::string& directory, int rows)
{
    const std::string path = directory + "/statement-" + std::to_string(rows) + ".xml";
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(directory);
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
           "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n<BkToCstmrStmt>\n"
           "<GrpHdr><MsgId>STMT-1</MsgId><CreDtTm>2025-01-01T08:00:00</CreDtTm></GrpHdr>\n"
           "<Stmt><Id>1</Id><CreDtTm>2025-01-01T08:00:00</CreDtTm>\n"
           "<Acct><Id><IBAN>GR1601101250000000012300695</IBAN></Id><Ccy>EUR</Ccy></Acct>\n";
    for (const GeneratedMovement& m : generatedMovements(rows, 20240106)) {
        const bool debit = m.cents < 0;
        char entry[1024];
        std::snprintf(
            entry, sizeof entry,
            "<Ntry><Amt Ccy=\"EUR\">%s</Amt><CdtDbtInd>%s</CdtDbtInd><Sts>BOOK</Sts>"
            "<BookgDt><Dt>%04d-%02d-%02d</Dt></BookgDt><ValDt><Dt>%04d-%02d-%02d</Dt></ValDt>"
            "<AcctSvcrRef>REF%08d</AcctSvcrRef><NtryDtls><TxDtls><RltdPties><%s><Nm>CARD "
            "PURCHASE %05d</Nm></%s></RltdPties><RmtInf><Ustrd>POS %06d ATHENS "
            "GR</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n",
            amountText(std::labs(m.cents), '.').c_str(), debit ? "DBIT" : "CRDT", m.date.year,
            m.date.month, m.date.day, m.date.year, m.date.month, m.date.day, m.reference,
            debit ? "Cdtr" : "Dbtr", m.shop, debit ? "Cdtr" : "Dbtr", m.reference);
        out << entry;
    }
    out << "</Stmt>\n</BkToCstmrStmt>\n</Document>\n";
    return path;
}

std::string generateMt940Statement(const std::string& directory, int rows)
{
    const std::string path = directory + "/statement-" + std::to_string(rows) + ".sta";
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(directory);
    std::ofstream out(path, std::ios::binary);
    out << ":20:STARTUMS\r\n:25:GR1601101250000000012300695\r\n:28C:00001/001\r\n"
           ":60F:C230101EUR10000,00\r\n";
    for (const GeneratedMovement& m : generatedMovements(rows, 20240107)) {
        char entry[512];
        std::snprintf(entry, sizeof entry,
                      ":61:%02d%02d%02d%02d%02d%s%sNTRFNONREF//B%08d\r\n"
                      ":86:166?00KARTENZAHLUNG?20SVWZ+POS %06d ATHENS GR?32CARD PURCHASE "
                      "%05d\r\n",
                      m.date.year % 100, m.date.month, m.date.day, m.date.month, m.date.day,
                      m.cents < 0 ? "D" : "C", amountText(std::labs(m.cents), ',').c_str(),
                      m.reference, m.reference, m.shop);
        out << entry;
    }
    out << ":62F:C241231EUR10000,00\r\n-\r\n";
    return path;
}

std::string generateHostileCsv(const std::string& directory, size_t bytes)
{
    const std::string path = directory + "/hostile-" + std::to_string(bytes) + ".csv";
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(directory);
    std::mt19937 random(20240103);
    std::string text = "Ημερομηνία;Περιγραφή;Ποσό\n01/02/2024;Πρώτη κίνηση;-1,00\n";
    const std::string wide = [] {
        std::string line;
        for (int i = 0; i < 400; ++i)
            line += "x;";
        return line + "\n";
    }();
    while (text.size() < bytes) {
        switch (random() % 5) {
        case 0:
            text += wide;
            break;
        case 1:
            text += "45/99/2024;" + std::string(150, 'j') + ";-1,00\n";
            break;
        case 2:
            text += "03/02/2024;ποσό που δεν είναι αριθμός;δώδεκα ευρώ και " +
                    std::to_string(random()) + "\n";
            break;
        case 3:
            text += ";;;;;;;;;;\"ανοιχτά εισαγωγικά;" + std::to_string(random()) + "\n";
            break;
        default:
            text += std::to_string(random()) + ",,,|||\t\t;" + std::to_string(random()) + "\n";
            break;
        }
    }
    text += "28/02/2024;Τελευταία κίνηση;-2,00\n";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

int readAndCheckStatement(const std::string& statement, DataMod& book)
{
    const import::ImportPreview preview =
        import::previewImport(import::readImportFile(statement, {}), book.CatTable, book.LogTable);
    return preview.includedCount();
}

} // namespace tamisko::bench
