#include "tool/Commands.h"

namespace tamisko::tool {

std::span<const Command> commands()
{
    static const std::vector<Command> table{
        {"dump", "ΑΡΧΕΙΟ", "τυπώνει το βιβλίο ως JSON", {Option::PasswordStdin}, 1, runDump},
        {"create",
         "ΑΡΧΕΙΟ_JSON ΝΕΟ_ΑΡΧΕΙΟ [--protection none|legacy|modern] [--force]",
         "γράφει βιβλίο από JSON της μορφής που τυπώνει η dump· με κωδικό στην παλιά μορφή, "
         "εκτός αν δοθεί --protection modern",
         {Option::PasswordStdin, Option::Protection, Option::Force},
         2,
         runCreate},
        {"protect",
         "ΒΙΒΛΙΟ --protection none|legacy|modern [--new-password-stdin] [--force]",
         "ξαναγράφει το βιβλίο χωρίς προστασία, στην παλιά ή στη σύγχρονη μορφή (Argon2id, "
         "XChaCha20-Poly1305), με τον κωδικό του ή με νέο",
         {Option::PasswordStdin, Option::NewPasswordStdin, Option::Protection, Option::Force},
         1,
         runProtect},
        {"export",
         "ΑΡΧΕΙΟ ΕΞΟΔΟΣ.txt [--locale ΟΝΟΜΑ]",
         "γράφει τις κινήσεις σε κείμενο UTF-8 με στήλες χωρισμένες με TAB",
         {Option::PasswordStdin, Option::Locale},
         2,
         runExport},
        {"compare",
         "ΑΡΧΕΙΟ --from εεεε-μμ-ηη --to εεεε-μμ-ηη [--locale ΟΝΟΜΑ]",
         "τυπώνει τις εισπράξεις και τις πληρωμές ανά κατηγορία στην περίοδο και τα "
         "στατιστικά τους",
         {Option::PasswordStdin, Option::Locale, Option::Period},
         1,
         runCompare},
        {"series",
         "ΑΡΧΕΙΟ [--days N] [--locale ΟΝΟΜΑ]",
         "τυπώνει το καθαρό ποσό κάθε κατηγορίας σε διαδοχικές περιόδους N ημερών "
         "(αρχικά 30)",
         {Option::PasswordStdin, Option::Locale, Option::Days},
         1,
         runSeries},
        {"import",
         "ΒΙΒΛΙΟ ΑΡΧΕΙΟ [--format auto|csv|qif|ofx|xhb|camt|mt940|tmk] [--create] [--dry-run] "
         "[--columns "
         "date=N,description=N,amount=N|debit=N,credit=N,category=N,sign=N,counterpart=N,payer=N,"
         "fee=N] "
         "[--date-order dmy|mdy|ymd] [--decimal ,|.] [--separator ;|,|tab|pipe] [--encoding "
         "utf-8|cp1253|iso-8859-7|cp1252|latin1] "
         "[--category ΟΝΟΜΑ] [--keep-duplicates] [--account ΟΝΟΜΑ] [--currency ΚΩΔΙΚΟΣ] [--force]",
         "εισάγει στο ΒΙΒΛΙΟ αντίγραφο κίνησης λογαριασμού (CSV, QIF, OFX, camt.053, MT940), "
         "βιβλίο του HomeBank ή άλλο αντίγραφο του βιβλίου και τυπώνει ως JSON τι εισήχθη· "
         "έξοδος 0 όταν κάθε γραμμή εισήχθη ή ήταν ήδη στο βιβλίο, 3 όταν κάποιες έμειναν "
         "έξω, 1 όταν το αρχείο δεν διαβάστηκε",
         {Option::PasswordStdin, Option::Import, Option::Force},
         2,
         runImport},
        {"find",
         "ΒΙΒΛΙΟ [ΑΝΑΖΗΤΗΣΗ...] [--json] [--locale ΟΝΟΜΑ]",
         "τυπώνει τις κινήσεις που βρίσκει η αναζήτηση, όπως η εύρεση του πίνακα (λέξεις, "
         "\"φράσεις\", κατ:ΟΝΟΜΑ, + -, >N <N =N, N..M, ημερομηνίες, -ΟΡΟΣ), και τα σύνολά "
         "τους· με --json ένα αντικείμενο με τα σύνολα και τις κινήσεις",
         {Option::PasswordStdin, Option::Locale, Option::Json, Option::Words},
         1,
         runFind},
        {"schedules",
         "ΒΙΒΛΙΟ --from εεεε-μμ-ηη --to εεεε-μμ-ηη [--json]",
         "καταλογίζει κάθε εμφάνιση των προγραμματισμένων κινήσεων του βιβλίου στην "
         "περίοδο, διεκπεραιωμένη ή όχι",
         {Option::PasswordStdin, Option::Period, Option::Json},
         1,
         runSchedules},
        {"due",
         "ΒΙΒΛΙΟ [--today εεεε-μμ-ηη] [--json]",
         "καταλογίζει τις εμφανίσεις των προγραμματισμένων κινήσεων που έληξαν και δεν "
         "διεκπεραιώθηκαν ακόμη",
         {Option::PasswordStdin, Option::Today, Option::Json},
         1,
         runDue},
        {"budget",
         "ΒΙΒΛΙΟ --month εεεε-μμ [--json]",
         "τυπώνει για κάθε γραμμή του προϋπολογισμού το ποσό, τη μεταφορά, το διαθέσιμο, "
         "το πραγματικό και το υπόλοιπο του μήνα, με τη σειρά του βιβλίου",
         {Option::PasswordStdin, Option::Month, Option::Json},
         1,
         runBudget},
        {"forecast",
         "ΒΙΒΛΙΟ [--today εεεε-μμ-ηη] [--months N] [--json]",
         "τυπώνει το υπόλοιπο που προβλέπεται στο τέλος καθενός από N μήνες (αρχικά 12) από "
         "το σημερινό: οι κινήσεις, οι εκκρεμείς προγραμματισμένες και οι προϋπολογισμοί",
         {Option::PasswordStdin, Option::Today, Option::Months, Option::Json},
         1,
         runForecast},
        {"check",
         "ΑΡΧΕΙΟ",
         "διαβάζει το βιβλίο αυστηρά και τυπώνει τη σύνοψή του",
         {Option::PasswordStdin},
         1,
         runCheck},
        {"history",
         "ΒΙΒΛΙΟ [--json]",
         "καταλογίζει τα βήματα του ιστορικού αλλαγών του βιβλίου, σημειωμένα όσα αναιρέθηκαν",
         {Option::PasswordStdin, Option::Json},
         1,
         runHistory},
        {"undo",
         "ΒΙΒΛΙΟ [--steps N] [--force]",
         "αναιρεί τα τελευταία N βήματα του ιστορικού (αρχικά 1), κρατώντας αντίγραφο "
         "ασφαλείας",
         {Option::PasswordStdin, Option::Steps, Option::Force, Option::Json},
         1,
         runUndo},
        {"redo",
         "ΒΙΒΛΙΟ [--steps N] [--force]",
         "ξανακάνει τα επόμενα N αναιρεμένα βήματα του ιστορικού (αρχικά 1), κρατώντας "
         "αντίγραφο ασφαλείας",
         {Option::PasswordStdin, Option::Steps, Option::Force, Option::Json},
         1,
         runRedo},
    };
    return table;
}

} // namespace tamisko::tool
