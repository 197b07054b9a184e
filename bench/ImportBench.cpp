#include "ImportBench.h"

#include "data/DataMdl.h"
#include "data/DayNumber.h"
#include "data/import/ImportFile.h"
#include "data/import/ImportPlan.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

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
