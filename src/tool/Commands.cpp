#include "tool/Commands.h"

namespace tamisko::tool {

std::span<const Command> commands()
{
    static const std::vector<Command> table{
        {"dump", "FILE", "print the document as JSON", {Option::PasswordStdin}, 1, runDump},
        {"create",
         "JSON_FILE OUT_FILE [--protection none|legacy|modern] [--force]",
         "write a document from JSON in the form dump prints; with a password in the old "
         "form unless --protection modern",
         {Option::PasswordStdin, Option::Protection, Option::Force},
         2,
         runCreate},
        {"protect",
         "BOOK --protection none|legacy|modern [--new-password-stdin] [--force]",
         "rewrite the book unprotected, in the old form or in the modern form (Argon2id, "
         "XChaCha20-Poly1305), under its password or a new one",
         {Option::PasswordStdin, Option::NewPasswordStdin, Option::Protection, Option::Force},
         1,
         runProtect},
        {"export",
         "FILE OUT.txt [--locale NAME]",
         "write the movements as a TAB separated UTF-8 text",
         {Option::PasswordStdin, Option::Locale},
         2,
         runExport},
        {"compare",
         "FILE --from yyyy-mm-dd --to yyyy-mm-dd [--locale NAME]",
         "print the receipts and payments by category over the period and their statistics",
         {Option::PasswordStdin, Option::Locale, Option::Period},
         1,
         runCompare},
        {"series",
         "FILE [--days N] [--locale NAME]",
         "print the net of every category over consecutive periods of N days (default 30)",
         {Option::PasswordStdin, Option::Locale, Option::Days},
         1,
         runSeries},
        {"import",
         "BOOK FILE [--format auto|csv|qif|ofx|xhb|camt|mt940|tmk] [--create] [--dry-run] "
         "[--columns "
         "date=N,description=N,amount=N|debit=N,credit=N,category=N,sign=N,counterpart=N,payer=N,"
         "fee=N] "
         "[--date-order dmy|mdy|ymd] [--decimal ,|.] [--separator ;|,|tab|pipe] [--encoding "
         "utf-8|cp1253|iso-8859-7|cp1252|latin1] "
         "[--category NAME] [--keep-duplicates] [--account NAME] [--currency CODE] [--force]",
         "import a bank statement (CSV, QIF, OFX, camt.053, MT940) or a HomeBank book into BOOK "
         "and print "
         "what was imported as JSON",
         {Option::PasswordStdin, Option::Import, Option::Force},
         2,
         runImport},
        {"find",
         "BOOK [QUERY...] [--json] [--locale NAME]",
         "print the movements that the query finds, as the table window's find does "
         "(words, \"phrases\", κατ:NAME, + -, >N <N =N, N..M, dates, -TERM), and their "
         "totals; with --json one object with the totals and the movements",
         {Option::PasswordStdin, Option::Locale, Option::Json, Option::Words},
         1,
         runFind},
        {"schedules",
         "BOOK --from yyyy-mm-dd --to yyyy-mm-dd [--json]",
         "list every occurrence of the book's schedules dated in the period, handled or not",
         {Option::PasswordStdin, Option::Period, Option::Json},
         1,
         runSchedules},
        {"due",
         "BOOK [--today yyyy-mm-dd] [--json]",
         "list the occurrences of the book's schedules that are due and not yet handled",
         {Option::PasswordStdin, Option::Today, Option::Json},
         1,
         runDue},
        {"budget",
         "BOOK --month yyyy-mm [--json]",
         "print every budget line's budget, carried, available, actual and remaining for "
         "the month, in the book's order",
         {Option::PasswordStdin, Option::Month, Option::Json},
         1,
         runBudget},
        {"forecast",
         "BOOK [--today yyyy-mm-dd] [--months N] [--json]",
         "print the balance foreseen at the end of each of N months (default 12) from "
         "today's: the movements, the pending occurrences of the schedules and the budgets",
         {Option::PasswordStdin, Option::Today, Option::Months, Option::Json},
         1,
         runForecast},
        {"check",
         "FILE",
         "read the document strictly and print its summary",
         {Option::PasswordStdin},
         1,
         runCheck},
        {"history",
         "BOOK [--json]",
         "list the steps of the book's history of changes, the undone ones marked",
         {Option::PasswordStdin, Option::Json},
         1,
         runHistory},
        {"undo",
         "BOOK [--steps N] [--force]",
         "take back the last N steps of the book's history (default 1), keeping a backup",
         {Option::PasswordStdin, Option::Steps, Option::Force, Option::Json},
         1,
         runUndo},
        {"redo",
         "BOOK [--steps N] [--force]",
         "make the next N undone steps of the book's history again (default 1), keeping a "
         "backup",
         {Option::PasswordStdin, Option::Steps, Option::Force, Option::Json},
         1,
         runRedo},
    };
    return table;
}

} // namespace tamisko::tool
